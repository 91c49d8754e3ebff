#pragma once
#include <QString>
#include <QtGlobal>
#include <functional>

class ConnectionRegistry;
class RAPIConnection;
class RapiLogger;

// The older frame of the lifecycle exports: no start and end entries of its own; a failure carrying a
// code is logged as "RAPI Exception <code> Occurred in <name>" and becomes the result unless the body
// already set one (with `thrownCodeWins`, the thrown code becomes the result in every case), anything
// else gives -30 (logged as an exception of kind 1); nothing is flushed.
qint32 olderFrame(RapiLogger& logger, const char* name, const std::function<void(qint32& result)>& body,
                  bool thrownCodeWins = false);

// The dotted address text of four octets given most significant first: 10, 0, 0, 2 give "10.0.0.2".
QString rapiAddressText(qint32 o1, qint32 o2, qint32 o3, qint32 o4);

// The remote-mode step of a library whose remote-mode export is `name`: one remote call sending the
// mode as int32, whose failure leaves the frame as the thrown code for the enclosing export.
qint32 rapiRemoteModeStep(ConnectionRegistry& registry, RapiLogger& logger, const char* name, qint32 handle,
                          qint32 mode);

// How one client library connects to the instrument and lets go of it.
struct RapiLifecycle {
  ConnectionRegistry* registry;
  RapiLogger* logger;
  // The library's word in the "Completed <word> -> createConnection" entries ("fddctl").
  const char* word;
  // The remote-mode step on a handle: -1 switches remote mode on, 0 off; gives the server's result or
  // throws the code that stopped it.
  std::function<qint32(qint32 handle, qint32 mode)> remoteMode;
  // Runs on every new connection before the remote-mode step (a library that answers the
  // instrument's calls installs its handler here); may be empty.
  std::function<void(RAPIConnection& connection)> prepare;
  // A failed step's thrown code is the result even when the set-up stored a code of its own (so a
  // connection that could not be made gives -15, not -14).
  bool thrownCodeWins = false;
};

// An initialise export: -16 for a null handle pointer or an octet outside 0..255 (nothing logged or
// written); otherwise connects
// in the older frame, writes the new handle and switches remote mode on. A failed set-up returns its
// own code (such as -14) and leaves *handle as it was.
qint32 rapiInitialise(const RapiLifecycle& lifecycle, const char* exportName, qint32 o1, qint32 o2, qint32 o3,
                      qint32 o4, qint32* handle);
// A shutdown export: switches remote mode off, then drops the handle's connection, in the older frame.
// A remote-mode step that throws leaves the connection registered, unless its link has gone: then
// the connection is dropped and the step's code is the result.
qint32 rapiShutdown(const RapiLifecycle& lifecycle, const char* exportName, qint32 handle);
// A GetServerVersion export: writes the record major, 0, 0, 0 and gives 0; -16 for a null record.
qint32 rapiWriteVersion(qint32* version, qint32 major);
