#pragma once
// The simulated GPIB library libsimgpib.so: the GPIB user-library entry points a GPIB transport
// binds by name, answering from a simulated test set, plus test controls. Tests load it by path
// (sim::simGpibLibraryPath()) and look every symbol up with dlsym.
//
// Behaviour: every ibwrt is one message (a trailing "\r\n", "\n" or "\r" is stripped) handed to the
// attached TestSet; its reply (with the fault's terminator) waits for ibrd, and a new ibwrt discards
// an unread reply. ibrd returns at most `count` bytes, END with the last; with no reply pending it
// fails at once with ERR|TIMO (the device's time-out, without the wait). Faults: delayMs delays
// ibrd for real (a delay past the time-out that simgpib_set_timeout_ms set makes the read time out
// after that time, the reply left to the next message to clear), silent leaves nothing to read, splitAt ends each ibrd
// at the next cut (END only on the last piece), disconnect takes the device off the bus (later ibwrt fail with ENOL,
// ibrd time out). When no TestSet is attached, ibdev creates one for the model named by $SIMGPIB_MODEL, or fails with
// ENEB when that is unset.

#ifdef __cplusplus
namespace sim {
class TestSet;
}
extern "C" {
#endif

#define SIMGPIB_ERR 0x8000
#define SIMGPIB_TIMO 0x4000
#define SIMGPIB_END 0x2000
#define SIMGPIB_CMPL 0x0100

// iberr values the library reports.
#define SIMGPIB_EDVR 0  // bad or offline descriptor
#define SIMGPIB_ENOL 2  // no listener (device gone)
#define SIMGPIB_EABO 6  // time-out
#define SIMGPIB_ENEB 7  // no board / nothing attached

int ibdev(int board_index, int pad, int sad, int timo, int send_eoi, int eosmode);
int ibonl(int ud, int onl);
int ibwrt(int ud, const void* buf, long count);
int ibrd(int ud, void* buf, long count);
extern int ibsta;
extern int iberr;
extern long ibcntl;

// Test controls.
#ifdef __cplusplus
void simgpib_attach(sim::TestSet* set);  // nullptr detaches; also forgets every device
#else
void simgpib_attach(void* set);
#endif
void simgpib_fail(int operation, int fail);  // operation 0 ibdev, 1 ibwrt, 2 ibrd
void simgpib_set_timeout_ms(int ms);         // the devices' read time-out (0: none)
// The arguments of the ibdev that created ud (board, pad, sad, timo, send_eoi, eosmode); 0 when ud
// is known, -1 otherwise.
int simgpib_device_args(int ud, int args[6]);
int simgpib_online(int ud);  // 1 while ud is online
// Number of ibwrt calls that reached the test set since the last attach, and the exact bytes of
// one of them (copied into buf, at most size bytes); the result is the full length or -1.
int simgpib_write_count(void);
long simgpib_write_at(int index, char* buf, long size);

#ifdef __cplusplus
}
#endif
