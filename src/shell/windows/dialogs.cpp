// The file dialogs of the Windows window: the folder pickers (IFileOpenDialog picking folders) and the save
// dialog (IFileSaveDialog), shown on the main thread and parented to the window; a command's worker waits.

#include <windows.h>
// After windows.h, which they build on.
#include <shlobj.h>
#include <shobjidl.h>

#include <future>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "platform/windows/wide.h"
#include "shell/windows/win32_window.h"

namespace velkor::shell::windows {
namespace {

/// One reference to a COM object, released at the end of its scope.
template <class T>
class Com {
 public:
  Com() = default;
  Com(const Com&) = delete;
  Com& operator=(const Com&) = delete;
  ~Com() {
    if (p_ != nullptr) p_->Release();
  }
  T** put() { return &p_; }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

std::string hresult_text(HRESULT result) { return std::system_category().message(static_cast<int>(result)); }

/// The dialog's choice: its file-system path, or why it has none.
DialogChoice choice_of(IShellItem* item) {
  PWSTR path = nullptr;
  if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path)) && path != nullptr) {
    DialogChoice choice{std::filesystem::path(path), {}};
    ::CoTaskMemFree(path);
    return choice;
  }
  PWSTR name = nullptr;
  std::string shown;
  if (SUCCEEDED(item->GetDisplayName(SIGDN_DESKTOPABSOLUTEPARSING, &name)) && name != nullptr) {
    shown = platform::windows::narrow(name).value_or("");
    ::CoTaskMemFree(name);
  }
  return DialogChoice{std::nullopt, "the chosen location is not a local file path: " + shown};
}

/// Shows a dialog prepared by the caller: nullopt when the user cancelled it, the choice otherwise; a
/// dialog that could not be shown or read answers its failure as the choice's error.
std::optional<DialogChoice> show(IFileDialog* dialog, HWND owner) {
  const HRESULT shown = dialog->Show(owner);
  if (shown == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return std::nullopt;
  if (FAILED(shown)) return DialogChoice{std::nullopt, "the dialog could not be shown: " + hresult_text(shown)};
  Com<IShellItem> item;
  const HRESULT read = dialog->GetResult(item.put());
  if (FAILED(read) || !item) return DialogChoice{std::nullopt, "the dialog gave no location: " + hresult_text(read)};
  return choice_of(item.get());
}

/// The filter's pattern: "*.jar", several extensions joined by ";".
std::wstring filter_pattern(const std::vector<std::string>& extensions) {
  std::wstring pattern;
  for (const std::string& extension : extensions) {
    if (!pattern.empty()) pattern += L';';
    pattern += L"*." + platform::windows::widen_lossy(extension);
  }
  return pattern;
}

}  // namespace

std::optional<DialogChoice> Win32Dialogs::on_main(std::function<std::optional<DialogChoice>(HWND owner)> show) {
  if (window_.on_main_thread()) return show(window_.hwnd());
  auto promise = std::make_shared<std::promise<std::optional<DialogChoice>>>();
  auto future = promise->get_future();
  window_.on_main([show = std::move(show), promise](Win32Window& window) {
    try {
      promise->set_value(show(window.hwnd()));
    } catch (...) {
      promise->set_exception(std::current_exception());
    }
  });
  return future.get();
}

std::optional<DialogChoice> Win32Dialogs::pick_folder(const FolderDialogOptions& options) {
  return on_main([options](HWND owner) -> std::optional<DialogChoice> {
    Com<IFileOpenDialog> dialog;
    const HRESULT made =
        ::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(dialog.put()));
    if (FAILED(made)) return DialogChoice{std::nullopt, "the folder dialog could not be made: " + hresult_text(made)};
    FILEOPENDIALOGOPTIONS flags = 0;
    dialog->GetOptions(&flags);
    dialog->SetOptions(flags | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | FOS_NOCHANGEDIR);
    dialog->SetTitle(platform::windows::widen_lossy(options.title).c_str());
    return show(dialog.get(), owner);
  });
}

std::optional<DialogChoice> Win32Dialogs::save_file(const SaveDialogOptions& options) {
  return on_main([options](HWND owner) -> std::optional<DialogChoice> {
    Com<IFileSaveDialog> dialog;
    const HRESULT made =
        ::CoCreateInstance(CLSID_FileSaveDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(dialog.put()));
    if (FAILED(made)) return DialogChoice{std::nullopt, "the save dialog could not be made: " + hresult_text(made)};
    FILEOPENDIALOGOPTIONS flags = 0;
    dialog->GetOptions(&flags);
    dialog->SetOptions(flags | FOS_OVERWRITEPROMPT | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | FOS_NOCHANGEDIR);
    dialog->SetTitle(platform::windows::widen_lossy(options.title).c_str());
    const std::wstring name = platform::windows::widen_lossy(options.filter_name);
    const std::wstring pattern = filter_pattern(options.filter_extensions);
    if (!options.filter_extensions.empty()) {
      const COMDLG_FILTERSPEC filter{name.c_str(), pattern.c_str()};
      dialog->SetFileTypes(1, &filter);
      dialog->SetFileTypeIndex(1);
      dialog->SetDefaultExtension(platform::windows::widen_lossy(options.filter_extensions.front()).c_str());
    }
    if (options.file_name) dialog->SetFileName(platform::windows::widen_lossy(*options.file_name).c_str());
    if (options.folder) {
      Com<IShellItem> folder;
      if (SUCCEEDED(::SHCreateItemFromParsingName(options.folder->c_str(), nullptr, IID_PPV_ARGS(folder.put())))) {
        dialog->SetFolder(folder.get());
      }
    }
    return show(dialog.get(), owner);
  });
}

}  // namespace velkor::shell::windows
