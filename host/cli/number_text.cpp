#include "cli/number_text.h"

namespace {
bool allDigits(const QString &digits, int base)
{
    if (digits.isEmpty())
        return false;
    for (const QChar c : digits) {
        const bool decimal = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const bool hex = (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
                         (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
        if (!decimal && !(base == 16 && hex))
            return false;
    }
    return true;
}
} // namespace

std::optional<std::int64_t> parseInteger(const QString &text, NumberBase numberBase)
{
    const bool negative = text.startsWith(QLatin1Char('-'));
    QString digits = negative ? text.mid(1) : text;
    int base = 10;
    if (numberBase == NumberBase::DecimalOrHex &&
        (digits.startsWith(QLatin1String("0x")) || digits.startsWith(QLatin1String("0X")))) {
        base = 16;
        digits = digits.mid(2);
    }
    if (!allDigits(digits, base))
        return std::nullopt;
    bool ok = false;
    const qulonglong magnitude = digits.toULongLong(&ok, base);
    // Past 2^62 nothing this program reads is meaningful; refusing it keeps the negation safe.
    if (!ok || magnitude > (qulonglong{1} << 62))
        return std::nullopt;
    const auto value = static_cast<std::int64_t>(magnitude);
    return negative ? -value : value;
}

std::optional<std::int64_t> parseIntegerIn(const QString &text, std::int64_t min, std::int64_t max,
                                           NumberBase base)
{
    const std::optional<std::int64_t> value = parseInteger(text, base);
    if (!value || *value < min || *value > max)
        return std::nullopt;
    return value;
}

std::optional<double> parseDecimalIn(const QString &text, double min, double max)
{
    for (const QChar c : text) {
        if (!c.isDigit() && c != QLatin1Char('.'))
            return std::nullopt;
    }
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || value < min || value > max)
        return std::nullopt;
    return value;
}
