// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_REPORT_JSON_LINE_H
#define JETTER_HOSTCORE_REPORT_JSON_LINE_H

// One flat JSON object written straight into a string, for the events that come once a
// write or once-read: no tree of nodes is built. The caller gives the members in the order
// of their keys' bytes, as the tree's dump sorts them, so a line reads the same whichever
// way it was made. Strings are escaped as the tree's dump escapes them (bytes that are not
// UTF-8 become U+FFFD); numbers are whole.

#include <QString>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

class JsonLine {
public:
    // Starts a new object; the buffer keeps its room.
    void begin();
    // Starts a new line without its opening brace, for a line written with raw() from its
    // first byte.
    void clear()
    {
        used_ = 0;
        first_ = true;
    }
    void member(const char *name, std::int64_t value)
    {
        key(name);
        number(value);
    }
    void member(const char *name, const char *value)
    {
        key(name);
        string(value, std::strlen(value));
    }
    void member(const char *key, const QString &value);
    void member(const char *key, const std::string &value);
    // One value as a number, more as an array, as the report writes a variable's values.
    void member(const char *key, const std::vector<std::int32_t> &values);
    // A member whose value is JSON already.
    void rawMember(const char *key, const std::string &json);

    // The report's own text as it is: keys with their quotes and colons, commas, and words
    // that need no escaping. A line of a fixed shape is written as a few of these and the
    // values between them; a member() after it starts with a comma.
    void raw(std::string_view text)
    {
        append(text.data(), text.size());
        first_ = false;
    }
    // A value alone, without its key.
    void value(std::int64_t number) { this->number(number); }
    void value(const QString &text);
    void value(const std::vector<std::int32_t> &values);
    // Closes the object and returns the line, without its newline, valid until the next
    // begin().
    std::string_view end();
    // The same with the newline.
    std::string_view endLine();

private:
    // The report's own words, never escaped. Inline, like append: the sizes of the literals
    // are known where they are written, and a line is some thirty small copies.
    void key(const char *name)
    {
        append(first_ ? "\"" : ",\"", first_ ? 1 : 2);
        first_ = false;
        append(name, std::strlen(name));
        append("\":", 2);
    }
    void string(const char *bytes, std::size_t size);
    void append(const char *bytes, std::size_t size)
    {
        if (used_ + size > line_.size())
            grow(size);
        std::memcpy(line_.data() + used_, bytes, size);
        used_ += size;
    }
    void append(char byte) { append(&byte, 1); }
    void grow(std::size_t size);
    // Straight into the line, inline as the appends: a line has several numbers.
    void number(std::int64_t value)
    {
        constexpr std::size_t kLongest = 20; // -9223372036854775808
        if (used_ + kLongest > line_.size())
            grow(kLongest);
        char *const at = line_.data() + used_;
        const auto written = std::to_chars(at, at + kLongest, value);
        used_ += static_cast<std::size_t>(written.ptr - at);
    }

    std::vector<char> line_; // the bytes written so far are the first `used_`
    std::size_t used_ = 0;
    bool first_ = true;
};

#endif
