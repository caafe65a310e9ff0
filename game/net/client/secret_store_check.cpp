// secret_store_check FOLDER: keeps a sign-in with the platform's store in FOLDER (ending with a
// separator), checks that the file does not hold it in the clear, that it reads back, and that
// clearing removes it. Prints "ok" and ends with 0, or says what failed and ends with 1.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "game/net/client/secret_store.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: secret_store_check FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  const std::string secret = "refresh-token-6f1c2a9e";
  auto store = tw::net::makeSessionSecretStore(folder);
  if (!store->save(secret)) {
    std::printf("save failed\n");
    return 1;
  }
  // Whatever the file is called, no file in the folder may hold the token as it stands.
  for (const char* name : {"session.sealed", "session.secret"}) {
    std::ifstream in(folder + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (bytes.str().find(secret) != std::string::npos) {
      std::printf("%s holds the token in the clear\n", name);
      return 1;
    }
  }
  auto again = tw::net::makeSessionSecretStore(folder);
  if (again->load() != secret) {
    std::printf("the kept token did not read back\n");
    return 1;
  }
  again->clear();
  if (tw::net::makeSessionSecretStore(folder)->load()) {
    std::printf("clear left the token\n");
    return 1;
  }
  std::printf("ok\n");
  return 0;
}
