// Numbers read the way the C library's string-to-number functions read them: leading blanks skipped,
// the longest leading number taken, 0 when there is none. Unlike the C functions these always use the
// '.' decimal point, whatever the process locale says (the Qt application sets it from the
// environment, and a German locale would read "556.2771" as 556).
#pragma once

#include <QString>
#include <cstdint>

double leadingDouble(const QString& text);
// Out-of-range values are clamped to the 32-bit range.
int32_t leadingInt(const QString& text);
