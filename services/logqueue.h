#pragma once
// The appenders of the logging set-up (logsetup.h) that send to a peer: every appender that is no
// file appender (a socket, an XML socket, a telnet or a syslog appender, a console whose reader may
// stop reading) can wait on its peer, so it never runs on the thread that logs.
#include <map>
#include <string>

namespace logsetup::queue {

// The records one such appender may have queued, not yet taken by it; a record logged while that
// many are queued is dropped (counted and told).
inline constexpr int kQueuedRecords = 512;

// Puts every appender of the configured loggers that is no file appender behind the logging
// library's AsyncAppender (one for each appender, under its name): a record is queued without
// waiting, and passed on by the queue's own thread. A record logged while kQueuedRecords are queued
// is dropped: the first drop of an outage is told through the failure hook (at most once a quiet
// period), and the appender's next record is preceded by a note of how many were dropped. The
// queue's close never waits for its peer: records still queued are passed on, and the appender
// closed, by a thread of its own. placeOf names an appender's line ("in line 12 of FILE").
void putBehindQueues(const std::map<std::string, std::string>& placeOf);

}  // namespace logsetup::queue
