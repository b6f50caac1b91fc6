#pragma once
// The lines the server's send field leaves in the server's pane: what went to whom, what could
// not go, and a session that leaves a send to several, or is dropped from it. Pure.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace server {

// Bytes quoted after the words that say whose they are, "Received from 10.1.2.3: 'time'" or
// "Sent to 127.0.0.1:57442: 'reboot'", made in `into` (whose storage serves again from line to
// line); returns the length of the words that say whose ("Sent to 127.0.0.1:57442").
std::size_t writeQuotedLogLine(std::string& into, std::string_view whose, std::string_view name, std::string_view bytes);

// The line of what the server's send field sent, made the same way: "Sent to 3 sessions:
// 'reboot'", every control byte in it and a backslash written as Text with escapes reads them
// ('ABCDE\x00', 'C:\\fw'), so that the line shows all of it and the quote that closes it.
std::size_t writeSentLogLine(std::string& into, std::string_view to, std::string_view bytes);

// Who a send to every session reached: "3 sessions", "1 session".
std::string sessionCountText(std::size_t sessions);

// Why nothing can be sent: "no session is connected", or where the session chosen has gone,
// "127.0.0.1:57442 is no longer connected"; and the line of a typed text that stays in the field,
// "Not sent: no session is connected".
std::string noReceiverText(std::string_view gonePeer);
std::string notSentLine(std::string_view why);

// A repeat or a file send begins: "Repeating to 3 sessions", "Sending a file to 127.0.0.1:57442".
std::string runBeginsLine(bool file, std::string_view to);

// One of several receivers leaves a send, which goes on to the others:
// "Sending to 127.0.0.1:57442 stopped after 4.1 MiB (4259840 bytes): the session ended; the send
// goes on to 7 sessions", "Repeating to 127.0.0.1:57442 stopped: the session ended; the send goes
// on to 1 session".
std::string receiverLeftLine(bool file, std::string_view peer, std::uint64_t reached, std::string_view why,
                             std::size_t others);

// A session that takes nothing while more is sent to it, dropped before its queue passes the
// bound: "Dropped 127.0.0.1:57442: more than 64.0 MiB would wait to be sent to it", followed,
// where a send goes on to others, by "; the send goes on to 7 sessions".
std::string droppedLine(std::string_view peer, std::uint64_t bound, std::size_t others);

// A session is sent a file while it sends lines: what would answer them waits for no one, so that
// nothing lands inside the file. "No answers to 127.0.0.1:57442 while a file is being sent to it"
std::string answersHeldLine(std::string_view peer);

}  // namespace server
