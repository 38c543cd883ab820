#ifndef VANTOREL_CLIENT_SERVICETEXT_H
#define VANTOREL_CLIENT_SERVICETEXT_H

// Text that a service sent, made fit for a log line: a service may answer anything, including
// line breaks that would forge log lines and, echoed back, the credentials the run sent it.

#include <mutex>
#include <string>
#include <vector>

namespace vantorel {

// The secrets of a run (passwords, application secrets, tokens), so that no text from outside
// carries them into the log. Thread-safe.
class SecretList {
  public:
    // Remembers `secret`; texts too short to be a credential are ignored.
    void add(const std::string& secret);
    // `text` with every remembered secret replaced by "***".
    std::string redact(std::string text) const;

  private:
    mutable std::mutex mutex;
    std::vector<std::string> secrets;
};

// `text` with control characters escaped (\n, \r, \t, \xNN), the secrets replaced and, when
// longer than `limit` characters (UTF-8 sequences count as one), cut to it and ended with "...".
std::string loggableServiceText(const std::string& text, const SecretList& secrets,
                                std::size_t limit = std::string::npos);

// True when `text` holds a control character (below 0x20, or 0x7F): such text must not reach a
// request line or a header, where a line break would end it and start another.
bool holdsControlCharacter(const std::string& text);

// `text` with control characters escaped as loggableServiceText does, and nothing else changed: a
// log line stays one line whatever the values it quotes hold.
std::string escapedControlCharacters(const std::string& text);

// The service's own words in an answer that refused: the text of the member "message", "msg" or
// "error" (the first present) of a JSON object, else the first non-blank line of the body; empty
// when there are none.
std::string serviceReason(const std::string& body);

}  // namespace vantorel

#endif  // VANTOREL_CLIENT_SERVICETEXT_H
