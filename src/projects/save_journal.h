#pragma once
// A save as one step as the user sees it. Before the first file changes, the save's snapshot (which holds the
// whole new mod) is on disk, and a journal naming it, with the new manifest and the files to remove, is on
// disk beside the manifest. A save that stops anywhere after that is finished by the next save or open of the
// folder: rolled forward from the snapshot, or, where that cannot be read, back to the manifest before it.
//
// The journal is sealed with a key kept in the data folder (an HMAC over the project folder's resolved path
// and the journal), so only a journal this program wrote on this machine for this very folder is acted on.
// One the folder brought along (a clone, an unpacked archive, a copy) or one that does not read is left as it
// is, and no file changes for it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/project_records.h"

namespace velkor::projects {

class StagedManifest;
class StagedModFiles;

/// Writes the files of `m.mod` into `folder` after removing `stale` (normalised paths the new list no longer
/// names), then the manifest `m`. Throws Failure with the refusal or system text.
void apply_saved_mod(const std::filesystem::path& folder, const records::DesktopLocalProjectManifest& m,
                     const std::vector<std::string>& stale);
/// The same with the files of `m.mod` already staged (StagedModFiles made with `stale` as removable), and the
/// manifest too when `manifest` (a StagedManifest of `m`) is given.
void apply_saved_mod(const std::filesystem::path& folder, const records::DesktopLocalProjectManifest& m,
                     const std::vector<std::string>& stale, StagedModFiles& staged, StagedManifest* manifest = nullptr);

/// Notes the save of `m` whose mod the snapshot `snapshot_id` holds, `digest` its snapshot_digest (none when
/// empty: a stopped save then goes back), sealed and durably. `over` is the `lastSavedAt` of the manifest the
/// save is written over (the journal holds for that manifest only); `written`, when given, the files the save
/// writes (only they are written again or put back; otherwise the whole mod). Throws Failure.
void write_save_journal(const std::filesystem::path& folder, const std::string& snapshot_id, const std::string& digest,
                        const records::DesktopLocalProjectManifest& m, const std::vector<std::string>& stale,
                        std::optional<std::int64_t> over = std::nullopt,
                        const std::vector<std::string>* written = nullptr);

/// Removes the journal. Never fails.
void clear_save_journal(const std::filesystem::path& folder) noexcept;

/// Puts the folder back to the manifest on disk: its mod's files written again and the files of `newer`
/// (a list the stopped save meant to write) that it does not name removed. Throws Failure.
void roll_back_to_manifest(const std::filesystem::path& folder, const std::vector<std::string>& newer);

/// Puts back the files a stopped save was writing (`written`) or removing (`removed`) as the manifest on disk
/// holds them: its content where it holds the file, removed where it does not. No other file changes. Throws
/// Failure.
void roll_back_files(const std::filesystem::path& folder, const std::vector<std::string>& written,
                     const std::vector<std::string>& removed);

enum class StoppedSave {
  None,      // no journal
  Finished,  // a journal of this machine's, finished and removed
  Ignored,   // a journal that does not read or was not sealed here for this folder: left alone, nothing changed
  Stale,     // a journal of this machine's over an older manifest than the folder's: removed, nothing changed
};

/// Finishes a save that stopped midway, when a journal of this machine's is there: forward from its snapshot
/// (when that still holds what the journal's digest says), or back to the manifest; then removes the
/// journal. Either way only files that the manifest before or the journal's manifest manage are written or
/// removed. Throws Failure when neither works (the journal then stays for the next try).
StoppedSave finish_interrupted_save(const std::filesystem::path& folder);

/// The text an open shows when it ignored a journal; the files that differ from the manifest's version follow it.
inline constexpr std::string_view kIgnoredJournalNotice =
    "Uma gravação interrompida registrada nesta pasta não foi feita por este programa neste computador (ou o "
    "registro está danificado) e foi ignorada: nenhum arquivo foi alterado, e o projeto mostra os arquivos como "
    "estão na pasta.";

}  // namespace velkor::projects
