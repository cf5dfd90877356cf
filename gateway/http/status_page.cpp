// SPDX-License-Identifier: MIT
#include "gateway/http/status_page.h"

#include "gateway/http/status_page_text.h" // made by the build from page/

// Writes true or false over the built-in page's first __WRITES__ mark, which must be there or
// replace() throws; the script is one shared copy.
std::string statusPageHtml(bool writes)
{
    std::string page = kStatusPageHtml;
    const std::string mark = "__WRITES__";
    page.replace(page.find(mark), mark.size(), writes ? "true" : "false");
    return page;
}

const std::string &statusPageScript()
{
    static const std::string script = kStatusPageScript;
    return script;
}
