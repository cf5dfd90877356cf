// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_HTTP_STATUS_PAGE_H
#define JETTER_GATEWAY_HTTP_STATUS_PAGE_H

// The status page and its script (http/page/status.html, status.js), built into the program.

#include <string>

// The page; `writes`: the writable tags get an input and the page a field for the token.
std::string statusPageHtml(bool writes);
const std::string &statusPageScript();

#endif
