#include "callbackregistry.h"

#include "callbackidtable.h"

void dispatchIncomingCall(const CallbackDispatchEntry* table, const QString& name, RapiStreamBase& stream) {
  const QByteArray wanted = name.toUtf8();
  for (const CallbackDispatchEntry* entry = table; entry->name != nullptr; ++entry) {
    if (wanted == entry->name) {
      entry->dispatch(stream);
      return;
    }
  }
  throwRapiCode(-8);
}

void DispatchTableHandler::handleCall(const QString& functionName, RapiStreamPtr stream) {
  dispatchIncomingCall(table_, functionName, *stream);
}

int callbackIdOf(int key) { return CallbackIdTable::instance().idOf(static_cast<quint32>(key)); }

int callbackKeyOf(int id) { return static_cast<int>(static_cast<quint32>(CallbackIdTable::instance().keyOf(id))); }

std::function<void(RapiStreamBase&)> installationArguments(int key, std::function<void()> store) {
  return [key, store = std::move(store)](RapiStreamBase& s) {
    s.writeInt32(callbackIdOf(key));
    store();
    s.writeInt32(callbackIdOf(key));
  };
}
