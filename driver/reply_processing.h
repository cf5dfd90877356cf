// SPDX-License-Identifier: MIT
#ifndef JETTER_REPLY_PROCESSING_H
#define JETTER_REPLY_PROCESSING_H

// The host's report of one exchange. The reply is checked against the request in flight
// (the queue's head) and decoded into the image; then:
//
//   good reply    -> the request leaves the queue; the variable is finished once all its
//                    replies arrived (result 1 or 100), else the next request follows
//   failed reply  -> the request stays queued and is sent again (result 0), until
//                    ComInfo retryLimit consecutive failures were retried; the next one
//                    gives the variable up (41-52, 71-82, 141-152, 171-182), clears the
//                    queue and purges the pending writes and once-reads of its station
//                    (or all of them)
//
// A finished write or once-read leaves its list, a finished cyclic read moves to the end
// of its list; a finished once-read is reported to the host's callback.

#include <QByteArray>

#include <cstdint>

#include "jetter/jetter_object.h"

// Processes the reply (`length` of its bytes arrived; 0 when nothing came) and returns
// resultVar, whose spare holds the result code. An empty queue returns it with code 1 and
// changes nothing else; a queued request without settings returns code 0.
VarInfo *processReply(Jetter &driver, const QByteArray &reply, std::int32_t length);

#endif
