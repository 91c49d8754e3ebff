/*
 * Gives one test a private network and resolver setup. The first call, in the ordinary test
 * process, runs the test again in new namespaces and returns false; the call made inside that run
 * brings up the loopback interface, mounts its own resolver files over the system's and returns
 * true. The mounts come after the rerun check, so they touch only the private mount namespace.
 */
#include "tests/support/netnamespace.h"

#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "tests/support/smalldisk.h"
#include "tests/support/tempdir.h"

namespace testsupport {
namespace {

[[noreturn]] void cannot(const std::string& what) {
  throw std::runtime_error("cannot " + what + " in the test's network namespace: " + std::strerror(errno));
}

void bringLoopbackUp() {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) cannot("open a socket");
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  // The current flags are read first so that writing them back adds two bits and keeps the others;
  // the comma expression sets the bits just before the second ioctl.
  const bool up = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0 &&
                  (request.ifr_flags |= IFF_UP | IFF_RUNNING, ::ioctl(fd, SIOCSIFFLAGS, &request) == 0);
  ::close(fd);
  if (!up) cannot("bring the loopback interface up");
}

// Puts a file of the test's over a system file (its target when it is a link) for this process.
void replace(const std::filesystem::path& system, const std::filesystem::path& ours) {
  std::error_code error;
  // The links are resolved first, so the mount lands on the real file; a system file that does not
  // exist throws here.
  const std::filesystem::path target = std::filesystem::canonical(system, error);
  if (error) throw std::runtime_error("cannot replace " + system.string() + ": " + error.message());
  if (::mount(ours.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0)
    cannot("bind " + ours.string() + " over " + target.string());
}

}  // namespace

bool inNetworkNamespace(int timeoutMs, const std::string& hosts) {
  if (!rerunInNamespaces("-rmn", timeoutMs)) return false;
  bringLoopbackUp();
  // Kept to the process's end: the mounts refer to these files.
  static TempDir files;
  replace("/etc/resolv.conf", files.write("resolv.conf", "nameserver 127.0.0.1\noptions timeout:5 attempts:2\n"));
  // The extra lines are appended as they are, so each needs its own line end.
  replace("/etc/hosts", files.write("hosts", "127.0.0.1 localhost\n" + hosts));
  replace("/etc/nsswitch.conf", files.write("nsswitch.conf", "hosts: files dns\n"));
  return true;
}

}  // namespace testsupport
