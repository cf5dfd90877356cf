#include "driver/address_text.h"

std::int32_t addressFromText(const QString &text)
{
    return text.toInt(nullptr, 10);
}
