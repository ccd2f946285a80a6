// The key vault of the desktop's Secret Service (org.freedesktop.secrets, e.g. GNOME Keyring or KWallet),
// reached through libsecret's blocking calls (each runs its own main context, so any thread may call).
//
// One item of the default collection holds the key, found by the schema and its one attribute. Errors that
// mean nobody can keep the key (no session bus, no Secret Service on it and none to start, no default
// collection to keep it in) are NoKeyVault; a collection that stays locked (its unlock refused, or a prompt
// nobody answers within the vault's time) is KeyVaultLocked; any other answer that is not a key (a broken
// answer) is ProtectorUnavailable. Either way the data stays as it is.
//
// Every call carries a cancellable that a timer cancels when the vault's time is up; libsecret then
// dismisses an open prompt and the call returns.

#include <libsecret/secret.h>

#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>

#include "platform/linux/user_key_protector.h"

namespace velkor::platform {

namespace {

const SecretSchema* key_schema() {
  static const SecretSchema schema = {"dev.velkor.Desktop.ProtectionKey",
                                      SECRET_SCHEMA_NONE,
                                      {
                                          {"purpose", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                      },
                                      0,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr};
  return &schema;
}

constexpr const char* kPurpose = "session-protection";
constexpr const char* kLabel = "Velkor Desktop: chave de proteção da sessão";

bool nobody_answers(const GError* error) {
  if (error->domain == G_IO_ERROR) return error->code != G_IO_ERROR_TIMED_OUT && error->code != G_IO_ERROR_CANCELLED;
  if (error->domain == G_SPAWN_ERROR) return true;
  if (error->domain != G_DBUS_ERROR) return false;
  switch (error->code) {
    case G_DBUS_ERROR_SERVICE_UNKNOWN:
    case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
    case G_DBUS_ERROR_NO_SERVER:
    case G_DBUS_ERROR_BAD_ADDRESS:
    case G_DBUS_ERROR_FILE_NOT_FOUND:
    case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
    case G_DBUS_ERROR_SPAWN_FORK_FAILED:
    case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
    case G_DBUS_ERROR_SPAWN_CHILD_SIGNALED:
    case G_DBUS_ERROR_SPAWN_FAILED:
    case G_DBUS_ERROR_SPAWN_SETUP_FAILED:
    case G_DBUS_ERROR_SPAWN_CONFIG_INVALID:
    case G_DBUS_ERROR_SPAWN_SERVICE_INVALID:
    case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
    case G_DBUS_ERROR_SPAWN_PERMISSIONS_INVALID:
    case G_DBUS_ERROR_SPAWN_FILE_INVALID:
      return true;
    default:
      return false;
  }
}

/// A Secret Service that runs but has no default collection (started on demand, never set up by a login)
/// cannot keep the key either. GNOME Keyring then answers that the collection's object "does not exist",
/// which arrives as an unknown method.
bool no_collection(const GError* error) {
  return (error->domain == SECRET_ERROR && error->code == SECRET_ERROR_NO_SUCH_OBJECT) ||
         (error->domain == G_DBUS_ERROR &&
          (error->code == G_DBUS_ERROR_UNKNOWN_OBJECT || error->code == G_DBUS_ERROR_UNKNOWN_METHOD));
}

/// A cancellable that is cancelled once `limit` has passed, unless the object is gone first.
class CancelAfter {
 public:
  explicit CancelAfter(std::chrono::milliseconds limit)
      : cancellable_(g_cancellable_new()), timer_([this, limit](std::stop_token stop) {
          std::mutex mutex;
          std::unique_lock lock(mutex);
          std::condition_variable_any wake;
          if (!wake.wait_for(lock, stop, limit, [&stop] { return stop.stop_requested(); })) {
            g_cancellable_cancel(cancellable_);
          }
        }) {}
  ~CancelAfter() {
    timer_.request_stop();
    timer_.join();
    g_object_unref(cancellable_);
  }
  CancelAfter(const CancelAfter&) = delete;
  CancelAfter& operator=(const CancelAfter&) = delete;

  GCancellable* get() const { return cancellable_; }
  bool fired() const { return g_cancellable_is_cancelled(cancellable_) != FALSE; }

 private:
  GCancellable* cancellable_;
  std::jthread timer_;
};

[[noreturn]] void fail(GError* error, bool storing, const CancelAfter& deadline) {
  const std::string text = "DPAPI falhou: chaveiro do sistema: " + std::string(error->message ? error->message : "");
  const bool absent = nobody_answers(error) || (storing && no_collection(error));
  // A dismissed unlock prompt arrives as a cancelled call.
  const bool locked = deadline.fired() || (error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED) ||
                      (error->domain == G_IO_ERROR && error->code == G_IO_ERROR_CANCELLED);
  g_error_free(error);
  if (locked) throw KeyVaultLocked("DPAPI falhou: chaveiro do sistema bloqueado");
  if (absent) throw NoKeyVault(text);
  throw ProtectorUnavailable(text);
}

class SecretServiceVault final : public KeyVault {
 public:
  explicit SecretServiceVault(std::chrono::milliseconds timeout) : timeout_(timeout) {}

  /// Items of a locked collection are unlocked first (the Secret Service may ask the user); one that stays
  /// locked keeps its key out of reach, which says nothing about the key: unavailable, never "none kept".
  std::optional<std::string> load() override {
    const CancelAfter deadline(timeout_);
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, deadline.get(), &error);
    if (error != nullptr) fail(error, false, deadline);
    GHashTable* attributes = secret_attributes_build(key_schema(), "purpose", kPurpose, nullptr);
    const auto flags =
        static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS);
    GList* items = secret_service_search_sync(service, key_schema(), attributes, flags, deadline.get(), &error);
    g_hash_table_unref(attributes);
    g_object_unref(service);
    if (error != nullptr) fail(error, false, deadline);

    std::optional<std::string> key;
    bool locked = false;
    for (GList* link = items; link != nullptr && !key; link = link->next) {
      auto* item = static_cast<SecretItem*>(link->data);
      if (secret_item_get_locked(item)) {
        locked = true;
        continue;
      }
      if (SecretValue* value = secret_item_get_secret(item)) {
        gsize length = 0;
        const gchar* bytes = secret_value_get(value, &length);
        key = std::string(bytes, length);
        secret_value_unref(value);
      }
    }
    g_list_free_full(items, g_object_unref);
    if (!key && locked) throw KeyVaultLocked("DPAPI falhou: chaveiro do sistema bloqueado");
    return key;
  }

  void store(std::string_view key) override {
    const std::string text(key);
    const CancelAfter deadline(timeout_);
    GError* error = nullptr;
    const gboolean stored = secret_password_store_sync(key_schema(), SECRET_COLLECTION_DEFAULT, kLabel, text.c_str(),
                                                       deadline.get(), &error, "purpose", kPurpose, nullptr);
    if (error != nullptr) fail(error, true, deadline);
    if (!stored) throw ProtectorUnavailable("DPAPI falhou: chaveiro do sistema não guardou a chave");
  }

 private:
  std::chrono::milliseconds timeout_;
};

}  // namespace

std::unique_ptr<KeyVault> make_secret_service_vault(std::chrono::milliseconds timeout) {
  return std::make_unique<SecretServiceVault>(timeout);
}

}  // namespace velkor::platform
