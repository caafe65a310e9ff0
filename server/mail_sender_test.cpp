/*
 * Tests sendMail() against a small SMTP server on loopback. FakeMailServer runs on a thread of its
 * own, takes one connection and records the commands and the message text; a test sets its fields,
 * calls start(), sends, and reads the records once the thread has ended. The tests check the order
 * of the commands and the text as it travels, then three failures: a refused recipient, a server
 * that never greets, and an address rejected before any connection.
 */
#include "server/mail_sender.h"

#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>
#include <istream>
#include <thread>
#include <vector>

namespace tw::server {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// A mail server on loopback for one conversation: it greets (unless told to stay silent), answers
// each command with the code the test chose, and keeps what it was sent.
struct FakeMailServer {
  int rcptCode = 250;
  bool silent = false;
  std::vector<std::string> commands;
  std::string data;

  asio::io_context io;
  // Port 0 lets the system pick a free port, which port() reports. The acceptor listens as soon as
  // it is built, so a client can connect before the thread reaches accept().
  tcp::acceptor acceptor{io, tcp::endpoint(asio::ip::address_v4::loopback(), 0)};
  std::thread thread;

  int port() const { return acceptor.local_endpoint().port(); }

  void start() {
    thread = std::thread([this] {
      tcp::socket s(io);
      acceptor.accept(s);
      boost::system::error_code ec;
      if (silent) {
        asio::streambuf sink;
        asio::read_until(s, sink, "never", ec);  // until the client gives up and closes
        return;
      }
      asio::write(s, asio::buffer(std::string("220 fake ready\r\n")), ec);
      asio::streambuf in;
      for (;;) {
        if (!asio::read_until(s, in, "\r\n", ec)) return;
        std::istream is(&in);
        std::string line;
        std::getline(is, line);
        // getline() stops at the line feed, so the carriage return is still at the end.
        line.pop_back();
        commands.push_back(line);
        std::string answer = "500 what\r\n";
        // No STARTTLS is offered, so the client stays in clear; it still logs in because the
        // server is on loopback.
        if (line.starts_with("EHLO")) answer = "250-fake\r\n250 AUTH PLAIN\r\n";
        if (line.starts_with("AUTH")) answer = "235 ok\r\n";
        if (line.starts_with("MAIL")) answer = "250 ok\r\n";
        if (line.starts_with("RCPT")) answer = std::to_string(rcptCode) + " rcpt\r\n";
        if (line == "QUIT") answer = "221 bye\r\n";
        if (line == "DATA") {
          // DATA has two answers: 354 asks for the text, and the 250 goes out after the line with
          // the single dot.
          asio::write(s, asio::buffer(std::string("354 go\r\n")), ec);
          if (!asio::read_until(s, in, "\r\n.\r\n", ec)) return;
          data.assign(asio::buffers_begin(in.data()), asio::buffers_end(in.data()));
          in.consume(in.size());
          answer = "250 queued\r\n";
        }
        asio::write(s, asio::buffer(answer), ec);
        if (line == "QUIT") return;
      }
    });
  }
  ~FakeMailServer() {
    // The thread uses this object's fields, so it has to end before they go.
    if (thread.joinable()) thread.join();
  }
};

MailSettings settingsFor(int port) {
  return {"127.0.0.1", port, "cidade", "segredo", "cidade@example.com"};
}

const MailMessage kReset{"ana@example.com", "Tidewell Dudu: redefinição de senha",
                         "Olá!\n.ponto no começo\nhttps://city.example/reset-password?code=abc\n"};

TEST(MailSender, DeliversTheMessageWithCredentialsEnvelopeAndDotStuffing) {
  FakeMailServer server;
  server.start();
  std::string error;
  ASSERT_TRUE(sendMail(settingsFor(server.port()), kReset, error, 5)) << error;
  // After the join, commands and data are complete and no longer written to by the other thread.
  server.thread.join();
  // EHLO, AUTH, MAIL, RCPT, DATA and QUIT make six.
  ASSERT_GE(server.commands.size(), 6u);
  EXPECT_EQ(server.commands[0], "EHLO tidewell-server");
  // base64("\0cidade\0segredo")
  EXPECT_EQ(server.commands[1], "AUTH PLAIN AGNpZGFkZQBzZWdyZWRv");
  EXPECT_EQ(server.commands[2], "MAIL FROM:<cidade@example.com>");
  EXPECT_EQ(server.commands[3], "RCPT TO:<ana@example.com>");
  EXPECT_EQ(server.commands[4], "DATA");
  EXPECT_EQ(server.commands.back(), "QUIT");
  EXPECT_NE(server.data.find("To: <ana@example.com>\r\n"), std::string::npos);
  // A subject beyond ASCII travels as an encoded word.
  EXPECT_NE(server.data.find("Subject: =?UTF-8?B?"), std::string::npos);
  EXPECT_NE(server.data.find("\r\n..ponto no começo\r\n"), std::string::npos);
  EXPECT_NE(server.data.find("code=abc\r\n"), std::string::npos);
  EXPECT_TRUE(server.data.ends_with("\r\n.\r\n"));
}

TEST(MailSender, ARefusalASilentServerAndAnInjectedHeaderFail) {
  {
    FakeMailServer server;
    server.rcptCode = 550;
    server.start();
    std::string error;
    EXPECT_FALSE(sendMail(settingsFor(server.port()), kReset, error, 5));
    EXPECT_NE(error.find("RCPT TO"), std::string::npos) << error;
    EXPECT_NE(error.find("550"), std::string::npos) << error;
  }
  {
    FakeMailServer server;
    server.silent = true;
    server.start();
    std::string error;
    // The client waits one second for the greeting and then closes its socket, which also ends the
    // server's read.
    EXPECT_FALSE(sendMail(settingsFor(server.port()), kReset, error, 1));
    EXPECT_NE(error.find("saudação"), std::string::npos) << error;
  }
  {
    MailMessage injected = kReset;
    injected.to = "ana@example.com>\r\nBcc: <todos@example.com";
    std::string error;
    // Nothing needs to listen on port 1, as the check of the address comes first.
    EXPECT_FALSE(sendMail(settingsFor(1), injected, error, 1));
    EXPECT_EQ(error, "endereço ou assunto inválido");
  }
}

}  // namespace
}  // namespace tw::server
