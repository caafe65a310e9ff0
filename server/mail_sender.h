// Reset e-mails through the operator's mail server (SMTP). Implicit TLS on port 465, STARTTLS
// elsewhere when the server offers it, the server's certificate checked against its name; the
// user and password go only over TLS, or to a mail server on this machine. Every step waits at
// most a few seconds, so a silent mail server never holds a send for long.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace tw::server {

struct MailSettings {
  std::string host;  // empty: no mail server
  int port = 587;
  std::string user;
  std::string password;  // never logged
  std::string from;      // the From address of the reset e-mails
};

struct MailMessage {
  std::string to;
  std::string subject;  // UTF-8
  std::string body;     // UTF-8 text, lines separated by \n
};

// Sends one message and waits for the mail server's answer. False with `error` (never holding
// the password) when the server refused it or could not be reached.
bool sendMail(const MailSettings& settings, const MailMessage& message, std::string& error,
              int timeoutSeconds = 15);

// Sends messages one after another on a thread of its own; the caller never waits. Logs each
// delivery and failure by recipient. Messages beyond a short queue are dropped, logged.
class MailQueue {
 public:
  explicit MailQueue(MailSettings settings);
  ~MailQueue();  // finishes the message being sent; the ones still queued are dropped, logged
  MailQueue(const MailQueue&) = delete;
  MailQueue& operator=(const MailQueue&) = delete;

  void post(MailMessage message);

 private:
  void run();

  MailSettings settings_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<MailMessage> queue_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace tw::server
