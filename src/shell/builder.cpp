// The builder: plug-ins, managed state and hooks, then the single-instance claim and the bridge host.

#include <cstdio>
#include <cstdlib>

#include "shell/bridge_host.h"
#include "shell/deep_link.h"

namespace velkor::shell {

struct Builder::Impl {
  BuilderSettings settings;
};

Builder::Builder() : impl_(std::make_unique<Impl>()) {}
Builder::~Builder() = default;
Builder::Builder(Builder&&) noexcept = default;
Builder& Builder::operator=(Builder&&) noexcept = default;

Builder& Builder::plugin_single_instance(SecondInstanceHandler on_second_instance) {
  impl_->settings.single_instance = true;
  impl_->settings.on_second_instance = std::move(on_second_instance);
  return *this;
}
Builder& Builder::plugin_deep_link() {
  impl_->settings.deep_link = true;
  return *this;
}
Builder& Builder::plugin_dialogs() {
  impl_->settings.dialogs = true;
  return *this;
}
Builder& Builder::plugin_opener() {
  impl_->settings.opener = true;
  return *this;
}
Builder& Builder::setup(SetupHook hook) {
  impl_->settings.setup = std::move(hook);
  return *this;
}
Builder& Builder::invoke_handler(InvokeHandler handler) {
  impl_->settings.invoke = std::move(handler);
  return *this;
}
void Builder::manage_erased(std::type_index type, const char* name, std::shared_ptr<void> value) {
  impl_->settings.states->add(type, name, std::move(value));
}

std::unique_ptr<App> Builder::build_with_backend(Context context, const BackendFactory& make_backend) {
  if (!impl_) throw ShellError("the builder has been moved from");
  if (context.windows.size() != 1) throw ShellError("the application context must have exactly one window");
  if (context.assets == nullptr) throw ShellError("the application context has no page assets");
  BuilderSettings settings = std::move(impl_->settings);
  impl_->settings = BuilderSettings{};

  const platform::InstanceMessage mine = platform::current_instance_message();
  std::unique_ptr<platform::InstanceServer> server;
  if (settings.single_instance) {
    try {
      platform::InstanceClaim claim = platform::claim_single_instance(context.identifier, mine);
      if (claim.status == platform::InstanceStatus::HandedOver) {
        std::fflush(nullptr);
        std::exit(0);
      }
      server = std::move(claim.server);
    } catch (const std::exception& e) {
      throw ShellError(e.what());
    }
  }

  std::vector<std::string> deep_links;
  if (settings.deep_link && mine.args.size() > 1) {
    deep_links =
        deep_links_in(std::vector<std::string>(mine.args.begin() + 1, mine.args.end()), context.deep_link_schemes);
  }
  return std::make_unique<BridgeHost>(std::move(context), std::move(settings), std::move(deep_links), std::move(server),
                                      make_backend);
}

}  // namespace velkor::shell
