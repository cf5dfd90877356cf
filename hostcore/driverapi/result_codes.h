// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_DRIVERAPI_RESULT_CODES_H
#define JETTER_HOSTCORE_DRIVERAPI_RESULT_CODES_H

// The driver's result codes (the `spare` of the record DataCom returns), in words. t is the
// variable's hostId when 0 to 11, else 0; "other check code" means the request's check code
// differed from the settings' one.
//
// | code      | meaning                                   |
// |-----------|-------------------------------------------|
// | 1         | good                                      |
// | 100       | good (other check code)                   |
// | 0         | retry: failed, will be sent again         |
// | 11 + t    | given up: content rejected                |
// | 41 + t    | given up: no reply                        |
// | 71 + t    | given up: wrong length                    |
// | 111 + t   | given up: content rejected (other check code) |
// | 141 + t   | given up: no reply (other check code)     |
// | 171 + t   | given up: wrong length (other check code) |

#include <QString>

enum class ResultKind { Good, Retry, GivenUp };

// Any code outside the table counts as given up: the variable did not finish well.
ResultKind resultKind(int code);

// "no reply", "good (other check code)", ...
QString resultMeaning(int code);

// "41 no reply"
QString describeResult(int code);

#endif
