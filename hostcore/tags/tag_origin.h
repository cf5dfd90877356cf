// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_TAGS_TAG_ORIGIN_H
#define JETTER_HOSTCORE_TAGS_TAG_ORIGIN_H

// Where a tag was defined, for messages: "tags.txt:4" or "--tag speed:6:500". The tags of one
// file share its name (one string, counted, not copied) and keep only their line number, so
// a tag costs no text of its own for it; the text is made when a message needs it.

#include <QString>

#include <cstdint>
#include <utility>

class TagOrigin {
public:
    TagOrigin() = default;
    // The whole text, as another form gave it.
    TagOrigin(QString text) : where_(std::move(text)) {} // NOLINT(google-explicit-constructor)
    // Line `line` (from 1) of the file `file`.
    TagOrigin(QString file, std::int32_t line) : where_(std::move(file)), line_(line) {}

    QString text() const
    {
        // Both at once: a '%' in the file's name is never taken for a place of the line.
        return line_ == 0 ? where_ : QStringLiteral("%1:%2").arg(where_, QString::number(line_));
    }
    // Reads as its text wherever a message is made of it.
    operator QString() const { return text(); } // NOLINT(google-explicit-constructor)

private:
    QString where_;
    std::int32_t line_ = 0; // 0: where_ is the whole text
};

#endif
