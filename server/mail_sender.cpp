/*
 * Delivers text e-mails over SMTP, one connection per message. sendMail() builds an
 * SmtpConversation and blocks until it ends; its run() goes through greeting, EHLO, TLS, login,
 * envelope and text, and stops at the first of these steps with a wrong answer. Connecting, the
 * handshake, reads and writes are asynchronous Asio operations that wait() turns into blocking
 * ones on the object's own io_context. MailQueue keeps that blocking away from the caller: post()
 * adds to a queue under a mutex, and one worker thread takes messages out and sends them.
 */
#include "server/mail_sender.h"

#include <openssl/ssl.h>
#include <sodium.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <ctime>
#include <istream>
#include <vector>

#include "common/log.h"

namespace tw::server {

namespace {

namespace asio = boost::asio;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using ErrorCode = boost::system::error_code;

constexpr size_t kMaxQueued = 64;

std::string base64(std::string_view bytes) {
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating zero
  return out;
}

bool hasLineBreak(std::string_view s) {
  return s.find_first_of("\r\n") != std::string_view::npos;
}

// A header text with anything beyond ASCII written as an encoded word.
std::string headerText(std::string_view text) {
  for (const char c : text) {
    // char may be signed, so without the cast a byte such as 0xC3 would be negative and never
    // reach 0x80. An "é" becomes =?UTF-8?B?w6k=?=.
    if (static_cast<unsigned char>(c) >= 0x80) return "=?UTF-8?B?" + base64(text) + "?=";
  }
  return std::string(text);
}

std::string dateHeader() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
#ifdef _WIN32
  gmtime_s(&tm, &now);
#else
  gmtime_r(&now, &tm);
#endif
  char buf[64];
  std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S +0000", &tm);
  return buf;
}

// The message as it travels after DATA: headers, the body with CRLF line ends and every line
// that starts with a dot doubled, and the closing dot.
std::string wireMessage(const MailSettings& s, const MailMessage& m) {
  std::string out = "From: <" + s.from + ">\r\nTo: <" + m.to +
                    ">\r\nSubject: " + headerText(m.subject) + "\r\nDate: " + dateHeader() +
                    "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\n"
                    "Content-Transfer-Encoding: 8bit\r\n\r\n";
  size_t start = 0;
  // The `<=` makes the text after the last line break count as a line even when empty: "a\n" goes
  // out as "a" and a blank line, and an empty body as one blank line. Each line ends in CRLF, so
  // the closing dot stands on a line of its own.
  while (start <= m.body.size()) {
    size_t end = m.body.find('\n', start);
    if (end == std::string::npos) end = m.body.size();
    std::string_view line(m.body.data() + start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty() && line.front() == '.') out += '.';
    out += line;
    out += "\r\n";
    start = end + 1;
  }
  out += ".\r\n";
  return out;
}

bool isLoopback(const tcp::endpoint& e) {
  return e.address().is_loopback();
}

// One conversation with the mail server; every read and write waits at most the time-out.
class SmtpConversation {
 public:
  SmtpConversation(const MailSettings& s, int timeoutSeconds) : s_(s), timeout_(timeoutSeconds) {}

  bool run(const MailMessage& m, std::string& error) {
    // These texts are pasted into commands and headers, where a line break would begin a new one
    // and a bracket would end the address early. The check comes before any connection.
    if (hasLineBreak(m.to) || hasLineBreak(s_.from) || hasLineBreak(m.subject) ||
        m.to.find_first_of("<>") != std::string::npos) {
      error = "endereço ou assunto inválido";
      return false;
    }
    tcp::resolver resolver(io_);
    ErrorCode ec;
    const auto endpoints = resolver.resolve(s_.host, std::to_string(s_.port), ec);
    if (ec) return fail(error, "endereço não encontrado: " + ec.message());
    tcp::endpoint connected;
    if (!wait([&](auto done) {
          asio::async_connect(socket_, endpoints,
                              [done, &connected](ErrorCode e, const tcp::endpoint& at) mutable {
                                connected = at;
                                done(e);
                              });
        })) {
      return fail(error, "sem conexão");
    }
    // On port 465 the server expects TLS before its greeting, so the handshake comes ahead of the
    // first reply().
    if (s_.port == 465 && !startTls()) return fail(error, "TLS recusado");
    if (reply() != 220) return fail(error, "saudação");
    if (!hello()) return fail(error, "EHLO");
    if (!tls_ && offers("STARTTLS")) {
      if (command("STARTTLS\r\n") != 220 || !startTls()) return fail(error, "STARTTLS");
      // What the server offered before TLS no longer counts; the second EHLO replaces it in
      // lines_.
      if (!hello()) return fail(error, "EHLO");
    }
    if (!s_.user.empty()) {
      // The password goes in clear only to a mail server on this machine.
      if (!tls_ && !isLoopback(connected)) return fail(error, "sem TLS para enviar a senha");
      // AUTH PLAIN takes a zero, the user, a zero and the password. The first zero is built by
      // length, since a "\0" literal would make an empty string.
      const std::string plain = std::string(1, '\0') + s_.user + '\0' + s_.password;
      if (command("AUTH PLAIN " + base64(plain) + "\r\n") != 235) return fail(error, "AUTH");
    }
    if (command("MAIL FROM:<" + s_.from + ">\r\n") != 250) return fail(error, "MAIL FROM");
    const int rcpt = command("RCPT TO:<" + m.to + ">\r\n");
    if (rcpt != 250 && rcpt != 251) return fail(error, "RCPT TO");
    if (command("DATA\r\n") != 354) return fail(error, "DATA");
    if (command(wireMessage(s_, m)) != 250) return fail(error, "mensagem");
    command("QUIT\r\n");
    return true;
  }

 private:
  bool fail(std::string& error, const std::string& step) {
    // last_ is the last line read, so after a time-out it is the answer to an earlier step, or
    // empty if none came.
    error = step + (last_.empty() ? std::string() : " (" + last_ + ")");
    return false;
  }

  // Starts an operation with a `done(error_code)` callback and runs the loop until it ends or
  // the time-out closes the socket.
  template <class Start>
  bool wait(Start start) {
    // The callback writes to these locals, so wait() must not return before it has run. On a
    // time-out, closing the socket cancels the operation and the second run() delivers its
    // callback. The same holds for what the callers capture by reference.
    bool finished = false;
    ErrorCode result;
    start([&finished, &result](ErrorCode e) {
      result = e;
      finished = true;
    });
    // An io_context that ran out of work stays stopped; without restart() the next run_for() would
    // return at once.
    io_.restart();
    io_.run_for(std::chrono::seconds(timeout_));
    if (!finished) {
      ErrorCode ignored;
      socket_.close(ignored);
      io_.restart();
      io_.run();  // the cancelled operation ends
      return false;
    }
    return !result;
  }

  bool write(const std::string& text) {
    return wait([&](auto done) {
      auto handler = [done](ErrorCode e, size_t) mutable { done(e); };
      if (tls_) {
        asio::async_write(*tls_, asio::buffer(text), handler);
      } else {
        asio::async_write(socket_, asio::buffer(text), handler);
      }
    });
  }

  bool readLine(std::string& line) {
    if (!wait([&](auto done) {
          auto handler = [done](ErrorCode e, size_t) mutable { done(e); };
          if (tls_) {
            asio::async_read_until(*tls_, in_, "\r\n", handler);
          } else {
            asio::async_read_until(socket_, in_, "\r\n", handler);
          }
        })) {
      return false;
    }
    // A read may bring more than one line; the rest stays in in_ for the next call, so in_ must
    // live as long as the connection.
    std::istream is(&in_);
    std::getline(is, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  }

  // The code of the server's reply; its lines kept for the capabilities; -1 when none came.
  int reply() {
    lines_.clear();
    // "250-fake" followed by "250 AUTH PLAIN" is one reply: a hyphen after the code means that
    // more lines follow.
    for (;;) {
      std::string line;
      if (!readLine(line) || line.size() < 3) return -1;
      last_ = line.substr(0, 120);
      lines_.push_back(line);
      if (line.size() < 4 || line[3] != '-') break;
    }
    const std::string& first = lines_.front();
    if (first[0] < '1' || first[0] > '5') return -1;
    return std::stoi(first.substr(0, 3));
  }

  int command(const std::string& text) { return write(text) ? reply() : -1; }

  bool hello() { return command("EHLO tidewell-server\r\n") == 250; }

  bool offers(std::string_view capability) const {
    // The first line names the server, so it is passed over. The others start with the code and a
    // separator, which puts the capability at position 4: "250-STARTTLS" offers STARTTLS.
    for (size_t i = 1; i < lines_.size(); ++i) {
      if (lines_[i].size() >= 4 + capability.size() &&
          std::string_view(lines_[i]).substr(4, capability.size()) == capability) {
        return true;
      }
    }
    return false;
  }

  bool startTls() {
    context_.set_default_verify_paths();
    tls_ = std::make_unique<ssl::stream<tcp::socket&>>(socket_, context_);
    tls_->set_verify_mode(ssl::verify_peer);
    // The certificate must be for s_.host. The name is also sent in the handshake, so that a
    // server with several names can pick the right certificate.
    tls_->set_verify_callback(ssl::host_name_verification(s_.host));
    SSL_set_tlsext_host_name(tls_->native_handle(), s_.host.c_str());
    return wait([&](auto done) { tls_->async_handshake(ssl::stream_base::client, done); });
  }

  const MailSettings& s_;
  int timeout_;
  asio::io_context io_;
  tcp::socket socket_{io_};
  ssl::context context_{ssl::context::tls_client};
  std::unique_ptr<ssl::stream<tcp::socket&>> tls_;
  asio::streambuf in_;
  std::vector<std::string> lines_;
  std::string last_;  // the server's last reply line, for the error text
};

}  // namespace

bool sendMail(const MailSettings& settings, const MailMessage& message, std::string& error,
              int timeoutSeconds) {
  SmtpConversation conversation(settings, timeoutSeconds);
  return conversation.run(message, error);
}

// thread_ is the last member, so the mutex, the condition and the queue it uses exist before run()
// starts.
MailQueue::MailQueue(MailSettings settings)
    : settings_(std::move(settings)), thread_([this] { run(); }) {}

MailQueue::~MailQueue() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock: otherwise run() could test the flag, miss the wake-up and sleep on while
    // join() waits for it.
    stopping_ = true;
    for (const MailMessage& m : queue_) {
      log::warn("[Contas] E-mail para " + m.to + " não enviado: o servidor está encerrando");
    }
    queue_.clear();
  }
  wake_.notify_all();
  thread_.join();
}

void MailQueue::post(MailMessage message) {
  {
    std::lock_guard lock(mutex_);
    if (queue_.size() >= kMaxQueued) {
      log::warn("[Contas] Fila de e-mails cheia; e-mail para " + message.to + " descartado");
      return;
    }
    queue_.push_back(std::move(message));
  }
  wake_.notify_one();
}

void MailQueue::run() {
  for (;;) {
    MailMessage m;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      m = std::move(queue_.front());
      queue_.pop_front();
    }
    // The lock is released by now, so post() never waits for the network.
    std::string error;
    if (sendMail(settings_, m, error)) {
      log::info("[Contas] E-mail enviado para " + m.to);
    } else {
      log::warn("[Contas] Falha ao enviar e-mail para " + m.to + ": " + error);
    }
  }
}

}  // namespace tw::server
