// SPDX-License-Identifier: MIT
#include "hostcore/tags/tag_definitions.h"

#include <QFile>
#include <QStringList>
#include <QTextStream>

#include "hostcore/driverapi/data_types.h"
#include "hostcore/tags/number_text.h"
#include "hostcore/tags/tag_line_fields.h"

namespace {
// name, data type, address, and optionally the count.
constexpr int kRequiredFields = 3;
// Counted without the format, which addTag() takes off first: five fields pass only when the last
// one names a format.
constexpr int kAllFields = 4;
} // namespace

bool isTagName(const QString &name)
{
    // Plain ASCII ranges, not QChar::isLetter, so an accented letter is refused.
    const auto isLetter = [](char16_t c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
    };
    // The empty name must be ruled out first, since front() needs a character.
    if (name.isEmpty() || !isLetter(name.front().unicode()))
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (!isLetter(u) && !(u >= u'0' && u <= u'9') && u != u'.' && u != u'-')
            return false;
    }
    return true;
}

// The good lines of a file are added even when others are bad, so after false tags_ may still have
// grown.
bool TagDefinitions::readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error_ = QStringLiteral("%1: cannot read the tag file: %2").arg(path, file.errorString());
        // A file that cannot be opened sets error_ only; it is not counted as a bad line.
        return false;
    }
    // Read whole, so that the tags and their index get their room once, for every line:
    // no copy of what was read before as the file grows.
    const QByteArray bytes = file.readAll();
    // One more than the newlines, for a last line that ends without one: "a\nb" has one newline
    // and two lines. Blank and comment lines count as well, so this is an upper bound.
    const auto lines = static_cast<std::size_t>(bytes.count('\n')) + 1;
    // Room on top of what is there, since earlier files or options may have added tags.
    tags_.reserve(tags_.size() + lines);
    indexByName_.reserve(indexByName_.size() + lines);
    QTextStream in(bytes);
    int lineNumber = 0;
    QString first;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        // Counted before the line is judged, so that blank and comment lines keep the number true
        // to the file.
        ++lineNumber;
        const QStringList fields = tagLineFields(line);
        // A line without fields is skipped before addTag(), which would refuse it for having too
        // few.
        if (fields.isEmpty() || addTag(fields, TagOrigin(path, lineNumber)))
            continue;
        // Each later bad line overwrites error_, so the first message is set aside here and put
        // back after the loop.
        if (first.isEmpty())
            first = error_;
        if (fileErrors_.size() < static_cast<std::size_t>(kKeptErrors))
            fileErrors_.push_back(error_);
        ++fileErrorCount_;
    }
    if (first.isEmpty())
        return true;
    error_ = first;
    return false;
}

bool TagDefinitions::addOption(const QString &text)
{
    // Unlike a run of blanks in a tag file, "::" is not skipped: "speed::500" gives three fields,
    // the second one empty.
    return addTag(text.split(QLatin1Char(':')), TagOrigin(QStringLiteral("--tag %1").arg(text)));
}

bool TagDefinitions::addFields(const QStringList &fields, const QString &origin)
{
    return addTag(fields, TagOrigin(origin));
}

bool TagDefinitions::fail(const TagOrigin &origin, const QString &message)
{
    // Both texts go in with one arg() call, so a '%' in the origin is not taken for the message's
    // place.
    error_ = QStringLiteral("%1: %2").arg(origin.text(), message);
    return false;
}

// The first text seen for an address is the one shared; a tag that writes the same address
// differently keeps its own text.
QString TagDefinitions::sharedAddressText(const QString &text, std::int32_t address)
{
    const auto at = static_cast<std::size_t>(address);
    // The address must not be negative and decides how long the vector gets; addTag() has checked
    // its range by then.
    if (at >= addressTexts_.size())
        addressTexts_.resize(at + 1);
    QString &kept = addressTexts_[at];
    // A null string marks an address that no tag has used yet.
    if (kept.isNull())
        kept = text;
    return kept == text ? kept : text;
}

bool TagDefinitions::addTag(const QStringList &given, const TagOrigin &origin)
{
    // A format ends the fields; it is never a count.
    QStringList fields = given;
    // Looked for only beyond three fields, so the address is never tried as a format. "status 6
    // 510 hex" loses "hex" and goes on as three fields, with count 1.
    std::optional<ValueFormat> format;
    if (fields.size() > kRequiredFields)
        format = valueFormatNamed(fields.last());
    if (format)
        fields.removeLast();
    if (fields.size() < kRequiredFields || fields.size() > kAllFields)
        return fail(origin, QStringLiteral("%1 fields; a tag has 3 or 4: name, data type, "
                                           "address and optionally count, then optionally a "
                                           "format (%2)")
                                .arg(given.size())
                                .arg(valueFormatNames()));

    const QString &name = fields.at(0);
    if (!isTagName(name))
        return fail(origin, QStringLiteral("name: '%1' is not a tag name (a letter or _ first, "
                                           "then letters, digits, _ . -)")
                                .arg(name));
    // The index holds positions only and reads the names from tags_, so a position must go on
    // naming the same tag.
    const std::optional<std::size_t> known = indexByName_.find(
        name, [this](std::size_t at) -> const QString & { return tags_[at].name; });
    if (known)
        return fail(origin, QStringLiteral("name: '%1' is already the tag of %2")
                                .arg(name, tags_[*known].origin.text()));

    // The type is settled before the address and count, whose ranges depend on its number of
    // elements.
    const std::optional<std::int64_t> dataType =
        parseIntegerIn(fields.at(1), kFirstDataType, kLastDataType);
    if (!dataType)
        return fail(
            origin,
            QStringLiteral("data type: '%1' is not a data type (0 to 8)").arg(fields.at(1)));
    const int type = static_cast<int>(*dataType);
    const int elements = imageElements(type);

    const QString &addressText = fields.at(2);
    const std::optional<std::int64_t> address = parseIntegerIn(addressText, 0, elements - 1);
    if (!address)
        return fail(origin, QStringLiteral("address: '%1' is not a decimal address of data "
                                           "type %2 (0 to %3)")
                                .arg(addressText)
                                .arg(type)
                                .arg(elements - 1));

    std::int64_t count = 1;
    if (fields.size() == kAllFields) {
        const std::optional<std::int64_t> parsed = parseIntegerIn(fields.at(3), 1, elements);
        if (!parsed)
            return fail(
                origin,
                QStringLiteral("count: '%1' is not a count (1 to %2)%3")
                    .arg(fields.at(3))
                    .arg(elements)
                    .arg(format ? QString()
                                : QStringLiteral(" or a format (%1)").arg(valueFormatNames())));
        count = *parsed;
    }
    // The end may touch the last element but not pass it: with 2000 elements, address 1998 takes a
    // count of 2 (2000) but not 3 (2001).
    if (*address + count > elements)
        return fail(origin, QStringLiteral("count: %1 elements from address %2 pass the end of "
                                           "data type %3 (%4 elements)")
                                .arg(count)
                                .arg(*address)
                                .arg(type)
                                .arg(elements));

    const auto start = static_cast<std::int32_t>(*address);
    // The position is the size before push_back, so the index goes first. Both come after every
    // check: a refused tag leaves no trace in either.
    indexByName_.insert(name, tags_.size());
    tags_.push_back(HostTag{name, type, sharedAddressText(addressText, start), start,
                            static_cast<std::int32_t>(count), origin, format});
    return true;
}
