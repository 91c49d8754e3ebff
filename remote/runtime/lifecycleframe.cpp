#include "lifecycleframe.h"

#include <QHostAddress>

#include "connectionregistry.h"
#include "rapiconnection.h"
#include "rapilogger.h"

qint32 olderFrame(RapiLogger& logger, const char* name, const std::function<void(qint32& result)>& body,
                  bool thrownCodeWins) {
  qint32 result = 0;
  try {
    body(result);
  } catch (long code) {
    logger.logString(QStringLiteral("RAPI Exception %1 Occurred in %2").arg(code).arg(QString::fromUtf8(name)));
    if (result == 0 || thrownCodeWins) result = static_cast<qint32>(code);
  } catch (...) {
    result = -30;
    logger.logException(1, QString::fromUtf8(name), -30);
  }
  return result;
}

qint32 rapiRemoteModeStep(ConnectionRegistry& registry, RapiLogger& logger, const char* name, qint32 handle,
                          qint32 mode) {
  RemoteCall call;
  call.name = name;
  call.arguments = [mode](RapiStreamBase& s) { s.writeInt32(mode); };
  call.propagateFailures = true;
  return runRemoteCall(registry, logger, handle, call);
}

QString rapiAddressText(qint32 o1, qint32 o2, qint32 o3, qint32 o4) {
  return QStringLiteral("%1.%2.%3.%4").arg(o1).arg(o2).arg(o3).arg(o4);
}

qint32 rapiInitialise(const RapiLifecycle& lifecycle, const char* exportName, qint32 o1, qint32 o2, qint32 o3,
                      qint32 o4, qint32* handle) {
  // Without a place for the handle the connection would be lost: refused before anything happens.
  if (handle == nullptr) return -16;
  for (qint32 octet : {o1, o2, o3, o4}) {
    if (octet < 0 || octet > 255) return -16;
  }
  RapiLogger& logger = *lifecycle.logger;
  const QByteArray word(lifecycle.word);
  return olderFrame(
      logger, exportName,
      [&](qint32& result) {
        int localHandle = 0;
        const QHostAddress address(rapiAddressText(o1, o2, o3, o4));
        // A failed set-up leaves its code in the result before the registry refuses the connection.
        std::shared_ptr<RAPIConnection> connection =
            lifecycle.registry->createConnection(address, logger, &localHandle, &result);
        if (lifecycle.prepare) lifecycle.prepare(*connection);
        logger.log("Completed " + word + " -> createConnection", 2);
        if (result != 0) return;
        *handle = localHandle;
        result = lifecycle.remoteMode(localHandle, -1);
        logger.log("Completed " + word + " -> RemoteConnection_Set", 2);
      },
      lifecycle.thrownCodeWins);
}

qint32 rapiShutdown(const RapiLifecycle& lifecycle, const char* exportName, qint32 handle) {
  RapiLogger& logger = *lifecycle.logger;
  const QByteArray word(lifecycle.word);
  return olderFrame(
      logger, exportName,
      [&](qint32& result) {
        auto drop = [&] {
          lifecycle.registry->destroyConnect(handle);
          logger.log("Completed " + word + " -> destroyConnect", 2);
        };
        try {
          result = lifecycle.remoteMode(handle, 0);
        } catch (long) {
          // Over a link that has gone remote mode can be switched off neither now nor later: the
          // connection goes all the same (its threads and sockets), and the code is the result.
          if (lifecycle.registry->linkLost(handle)) drop();
          throw;
        }
        logger.log("Completed " + word + " -> RemoteConnection_Set", 2);
        drop();
      },
      lifecycle.thrownCodeWins);
}

qint32 rapiWriteVersion(qint32* version, qint32 major) {
  if (version == nullptr) return -16;
  version[0] = major;
  version[1] = 0;
  version[2] = 0;
  version[3] = 0;
  return 0;
}
