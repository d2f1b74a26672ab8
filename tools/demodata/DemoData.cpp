/*
 * Draws the demo's data into a folder, or lays ready-made folders of files over one.
 * CDemoDataWriter collects settings keys and list lines in memory while the Write...Data functions
 * write pictures, sounds and texts through it, so the lists and cfg\init.ini have to come last.
 * Its writes end in WriteFile, which keeps the first content given for a path and remembers the
 * first failure, so callers may ignore single results and ask Ok() at the end. PutDemoData picks
 * between drawing and copying, then puts the user's own files on top.
 */
#include "tools/demodata/DemoData.h"

#include "sdk/gamelibrary/cg/TalkCgImage.h"
#include "sdk/graphics2d/image/ImageFileBMP.h"
#include "tools/common/OutputFile.h"
#include "tools/common/WholeFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace DemoData {

namespace {

using VostGameSDK4th::Tools::ReadWholeFile;

// Spaces, tabs and commas all separate, so ", SelectPlatePosX 280" gives "SelectPlatePosX". A
// token that runs to the end of the line works too, as substr clamps the huge count that npos
// gives. A blank line gives "".
std::string FirstToken(const std::string& line) {
  const size_t start = line.find_first_not_of(" \t,");
  if (start == std::string::npos) return "";
  return line.substr(start, line.find_first_of(" \t,", start) - start);
}

// Why an entry of a folder of one's own files is neither a folder to enter nor a file to lay
// over the demo data (a FIFO would be skipped unseen), naming it; "" when it is one.
std::string OwnFileRefusal(const std::filesystem::directory_entry& entry) {
  std::error_code error;
  const std::filesystem::file_status status = entry.status(error);
  // status() follows links, so a link to a folder also looks like a directory here. It is not let
  // through, because the recursive walks do not enter linked folders and its files would be left
  // out silently.
  if (status.type() == std::filesystem::file_type::directory && !entry.is_symlink(error)) return "";
  // A link to a regular file counts as that file; anything else is judged by the entry's own kind,
  // so a dangling link is seen as a link and not as a missing file.
  const std::filesystem::file_status kind = status.type() == std::filesystem::file_type::regular ? status : entry.symlink_status(error);
  return ToolApp::KindRefusal(entry.path(), kind);
}

// OwnFileRefusal of the first entry below `own` that is refused; "" when none is.
std::string FirstRefusedOwnFile(const std::string& own) {
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator file(own, error), end; !error && file != end; file.increment(error))
    if (std::string why = OwnFileRefusal(*file); !why.empty()) return why;
  return "";
}

}  // namespace

// Besides translating the path, this creates the parent folders. A failure to create them is not
// reported here.
std::string CDemoDataWriter::Path(const std::string& gamePath) const {
  std::string relative = gamePath;
  std::replace(relative.begin(), relative.end(), '\\', '/');
  const std::filesystem::path path = std::filesystem::path(m_Folder) / relative;
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  return path.string();
}

bool CDemoDataWriter::WriteImage(const std::string& gamePath, const CDemoImage& image) {
  bool ok = WriteFile(gamePath, [&](const std::string& path) { return image.SaveBmp(path); });
  // A picture with any transparency needs its alpha file beside it. The call stands before "&& ok"
  // so that the companion is attempted even when the picture itself failed.
  if (!image.IsOpaque())
    ok = WriteBytes(VostGameSDK4th::Base::Graphics::Graphics2D::AlphaCompanionPath(gamePath), image.AlphaBytes()) && ok;
  return ok;
}

bool CDemoDataWriter::WriteLayerImage(const std::string& gamePath, const CDemoImage& image) {
  const bool full = WriteImage(gamePath, image);
  const std::string small = VostGameSDK4th::GameLibrary::CTalkCgImage::SmallFileName(gamePath);
  // The small copy goes through WriteImage as well, so it gets its own alpha companion when it is
  // not opaque.
  return WriteImage(small, image.Shrunk(kSmallCopyDivisor)) && full;
}

bool CDemoDataWriter::WriteBytes(const std::string& gamePath, const std::vector<uint8_t>& bytes) {
  return WriteFile(gamePath, [&](const std::string& path) {
    // Nothing to write: a sound that did not encode.
    return !bytes.empty() &&
           ToolApp::WriteBytesInto(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  });
}

// A file whose bytes did not change is left alone: a second build rewrites nothing, so nothing
// built from it is redone.
bool CDemoDataWriter::WriteFile(const std::string& gamePath, const std::function<bool(const std::string&)>& write) {
  // The first writer of a path keeps it (the opening's own scripts before the route's
  // placeholders), so a second run never swaps one for the other.
  if (!m_Written.insert(gamePath).second) return true;
  // The path is already marked as written, so a later call for it returns true even if this write
  // fails; the failure stays in m_Ok.
  std::string why;
  const bool ok = ToolApp::WriteOutput(Path(gamePath), write, why, ToolApp::SameBytes::kKeep);
  if (!ok && m_FirstFailure.empty()) m_FirstFailure = why;
  m_Ok = m_Ok && ok;
  m_Files += ok;
  return ok;
}

// Expects bare \n line ends: text that already holds \r\n would come out as \r\r\n. Empty text
// counts as a failure, since WriteBytes refuses empty content.
bool CDemoDataWriter::WriteText(const std::string& gamePath, const std::string& text) {
  std::string crlf;
  for (char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return WriteBytes(gamePath, std::vector<uint8_t>(crlf.begin(), crlf.end()));
}

// The last value set for a key wins, but the key keeps the place of its first setting in the
// written file.
void CDemoDataWriter::SetKey(const std::string& key, const std::string& value) {
  for (auto& pair : m_Keys)
    if (pair.first == key) {
      pair.second = value;
      return;
    }
  m_Keys.emplace_back(key, value);
}

void CDemoDataWriter::AddListLine(const std::string& gamePath, const std::string& line) {
  m_ListLines.emplace_back(gamePath, line);
}

bool CDemoDataWriter::WriteLists() {
  std::vector<std::string> files;
  // Files are taken in the order they were first named, and each one's lines in the order they
  // were added. A linear search is used so that this order survives.
  for (const auto& entry : m_ListLines)
    if (std::find(files.begin(), files.end(), entry.first) == files.end()) files.push_back(entry.first);
  bool ok = true;
  for (const std::string& file : files) {
    std::string text;
    for (const auto& [path, line] : m_ListLines)
      if (path == file) text += line + '\n';
    ok = WriteText(file, text) && ok;
  }
  return ok;
}

bool CDemoDataWriter::WriteSettings(const std::string& base) {
  std::string text, baseText;
  if (!base.empty()) {
    // An unreadable base is recorded as a failure, yet the settings are still written. The return
    // value tells only of that write, so the caller must check Ok().
    if (std::string why = ToolApp::InputRefusal(base); !why.empty() || !ReadWholeFile(base, baseText)) {
      if (m_FirstFailure.empty()) m_FirstFailure = why.empty() ? base + ": cannot be read" : why;
      m_Ok = false;
    }
    std::istringstream file(baseText);
    std::string line;
    while (std::getline(file, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const std::string key = FirstToken(line);
      // A base line is dropped when its key was set by the demo: with SelectPlatePosX set to 280,
      // a base line "SelectPlatePosX 100" goes and "SelectPlatePosX 280" is appended below. Other
      // lines, blank ones included, stay in order.
      const bool replaced = std::any_of(m_Keys.begin(), m_Keys.end(), [&](const auto& pair) { return pair.first == key; });
      if (!replaced) text += line + '\n';
    }
  }
  for (const auto& [key, value] : m_Keys) text += key + ' ' + value + '\n';
  return WriteText("cfg\\init.ini", text);
}

bool WriteDemoData(const std::string& folder, const std::string& baseSettings, std::string& error,
                   const std::string& scriptSources) {
  std::vector<DemoScript> scripts;
  // Scripts are assembled before the writer exists, so a script error ends the run before any demo
  // file is written.
  if (!AssembleDemoScripts(scriptSources, scripts, error) || !AssembleDemoScripts(StoryScriptSources(), scripts, error))
    return false;
  CDemoDataWriter writer(folder);
  WriteDemoScripts(writer, scripts);
  WriteTalkWindowData(writer);
  WriteMenuWidgetData(writer);
  WriteDataSceneData(writer);
  WriteConfigSceneData(writer);
  WriteFrontSceneData(writer);
  WriteMenuViewData(writer);
  WriteChoiceAndSoundData(writer);
  WriteCgEffectData(writer);
  WriteCgLayerData(writer);
  WriteTalkSceneData(writer);
  WriteAtmosphereData(writer);
  WriteStaffRollData(writer);
  WriteBattleData(writer);
  WriteGlassesData(writer);
  WriteChoicePictureData(writer);
  WriteScriptFrameData(writer);
  WriteFrameRoomData(writer);
  WriteFrameConfigSceneData(writer);
  WriteFrameGalleryData(writer);
  // A list line or key added after these two calls would never reach a file.
  writer.WriteLists();
  writer.WriteSettings(baseSettings);
  if (!writer.Ok()) error = "the demo data could not all be written to " + folder + ": " + writer.FirstFailure();
  return writer.Ok();
}

std::string DrawnDataRefusal(const std::string& drawn) {
  if (std::string why = ToolApp::FolderRefusal(drawn); !why.empty()) return why;
  std::error_code error;
  // WriteDemoData writes this file last, which makes it a fair sign of a drawn folder, though not
  // proof that every other file succeeded.
  if (std::filesystem::is_regular_file(std::filesystem::path(drawn) / "cfg" / "init.ini", error)) return "";
  return drawn + ": holds no demo data (no cfg/init.ini)";
}

std::string ReadsDemoSources(const std::string& own, const std::string& drawn) {
  if (std::string why = own.empty() ? "" : ToolApp::ReadsFolder(own); !why.empty()) return why;
  if (std::string why = own.empty() ? "" : FirstRefusedOwnFile(own); !why.empty())
    return why + ": it cannot be laid over the demo data";
  if (std::string why = drawn.empty() ? "" : DrawnDataRefusal(drawn); !why.empty()) return why;
  if (!drawn.empty()) ToolApp::CRunInputs::Get().Add(drawn, true);
  return "";
}

bool LayOwnFiles(const std::string& own, const std::string& folder, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code failure;
  if (error = ToolApp::FolderRefusal(own); !error.empty()) return false;
  std::error_code different;
  // Laying a folder over itself would copy each file onto itself. The separate error code lets a
  // comparison that fails, as when the target does not exist yet, go on to the copying.
  if (fs::equivalent(own, folder, different)) return true;
  for (fs::recursive_directory_iterator file(own, failure), end; !failure && file != end; file.increment(failure)) {
    if (const std::string why = OwnFileRefusal(*file); !why.empty()) {
      error = why + ": it cannot be laid over the demo data";
      return false;
    }
    // Folders are made only as parents of copied files, so an empty one is not carried over.
    if (!file->is_regular_file(failure)) continue;
    const fs::path target = fs::path(folder) / fs::relative(file->path(), own, failure);
    if (!failure) fs::create_directories(target.parent_path(), failure);
    std::string refused;
    if (failure || !ToolApp::CopyOutput(file->path(), target, refused)) {
      error = file->path().string() + ": cannot be copied into " + folder + " (" +
              (failure ? failure.message() : refused) + ")";
      return false;
    }
  }
  // A failed increment also ends the loop, so only this check tells a broken walk from a finished
  // one. Files copied before a failure remain.
  if (failure) error = own + ": cannot be read (" + failure.message() + ")";
  return !failure;
}

bool PutDemoData(const std::string& folder, const std::string& drawn, const std::string& own, std::string& error) {
  if (!(drawn.empty() ? WriteDemoData(folder, "", error) : LayOwnFiles(drawn, folder, error))) return false;
  return own.empty() || LayOwnFiles(own, folder, error);
}

}  // namespace DemoData
