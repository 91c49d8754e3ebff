#pragma once
// A test whose host-name lookups the test's own name server answers. The system's resolver asks
// the name servers of /etc/resolv.conf on port 53, which a test may neither change nor listen on:
// the test runs again, alone, in user, mount and network namespaces of its own (unshare -rmn, as
// inMountNamespace does), where the loopback interface is brought up, and /etc/resolv.conf, /etc/hosts and
// /etc/nsswitch.conf are replaced (bind mounts) by files that name 127.0.0.1 as the one name
// server, the resolver's usual time-outs (5 s, 2 tries) and hosts from the file and then the name
// server. A sim::NameServer on 127.0.0.1:53 then answers the lookups.
//   TEST(Lookup, X) { if (!testsupport::inNetworkNamespace()) return; sim::NameServer dns(300); ... }
// Outside the namespace it waits for that run and fails the test unless it passed; there it
// returns true once the files and the interface are ready (a failure to make them throws). hosts:
// lines of /etc/hosts beside localhost's ("127.0.0.1 testset.station.test\n").
#include <string>

namespace testsupport {

bool inNetworkNamespace(int timeoutMs = 240000, const std::string& hosts = {});

}  // namespace testsupport
