// The demo game's data, written by code into one folder: pictures, text files and the settings
// of cfg\init.ini. Each part of the game adds its own data through one writer function, listed
// in WriteDemoData.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tools/demodata/DemoImage.h"

namespace DemoData {

class CDemoDataWriter {
 public:
  explicit CDemoDataWriter(std::string folder) : m_Folder(std::move(folder)) {}

  // A game path ("sys\\a.bmp") under the folder, its parent folders made.
  std::string Path(const std::string& gamePath) const;
  // The picture, with its ".alp" companion when it is not opaque.
  bool WriteImage(const std::string& gamePath, const CDemoImage& image);
  // A layer picture (background, character, event picture): the picture and its "obj\small\"
  // copy, an eighth in size, under the name the layer's thumbnail draw loads.
  bool WriteLayerImage(const std::string& gamePath, const CDemoImage& image);
  bool WriteBytes(const std::string& gamePath, const std::vector<uint8_t>& bytes);
  // Shift-JIS text; line feeds become CRLF as the game's text files have them.
  bool WriteText(const std::string& gamePath, const std::string& text);
  // A file that `write` makes at the path it is given (a sound, a movie); counted as the others.
  bool WriteFile(const std::string& gamePath, const std::function<bool(const std::string&)>& write);
  // A settings pair; a later value of the same key replaces the earlier.
  void SetKey(const std::string& key, const std::string& value);
  void SetKey(const std::string& key, int value) { SetKey(key, std::to_string(value)); }
  // A line of a list file several parts add to (the music list); written by WriteLists.
  void AddListLine(const std::string& gamePath, const std::string& line);
  bool WriteLists();
  // cfg\init.ini: the lines of `base` (if any) whose keys were not set, then the keys set.
  bool WriteSettings(const std::string& base);
  // False once any write failed; why the first one did.
  bool Ok() const { return m_Ok; }
  const std::string& FirstFailure() const { return m_FirstFailure; }
  int FileCount() const { return m_Files; }

 private:
  std::string m_Folder;
  std::set<std::string> m_Written;
  std::vector<std::pair<std::string, std::string>> m_Keys;
  std::vector<std::pair<std::string, std::string>> m_ListLines;  // (file, line) in order added
  bool m_Ok = true;
  std::string m_FirstFailure;
  int m_Files = 0;
};

constexpr int kSmallCopyDivisor = 8;

// The message window: its settings, button declaration file and pictures.
void WriteTalkWindowData(CDemoDataWriter& writer);
// The menus' widgets (menu bar, question, window-size preview, strip) and the staff roll's flames.
void WriteMenuWidgetData(CDemoDataWriter& writer);
// Digits 0-9 as seven segments, one a cell from the left of the picture.
void DrawSevenSegmentDigits(CDemoImage& image, int cellWidth, int cellHeight, uint32_t ink);
// The labels of the menu bar's buttons and of the settings' and first-start screen's command
// buttons; their shared frame "obj\\a001_003.bmp" stands 8 wider and taller. The menu bar's
// column at design x 1126 ends 12 short of the window's right edge.
constexpr int kCommandLabelWidth = 134, kCommandLabelHeight = 48, kCommandFrameMargin = 8;
// The save and load screens' pictures.
void WriteDataSceneData(CDemoDataWriter& writer);
// The marks of a save slot's time on its frame, each in the gap after its number: the date's
// row of digits stands at y 140, the time's at 162; the year from x 313, the month and hour from
// 409, the day and minute from 468, digits 18 apart (design places of the slot at (59, 109)).
struct SAVE_TIME_MARK {
  const char* word;
  int x, y;  // design place of the mark's box
};
constexpr int kSaveTimeMarkSize = 22;
inline constexpr SAVE_TIME_MARK kSaveTimeMarks[] = {
    {"年", 385, 138}, {"月", 445, 138}, {"日", 504, 138}, {"時", 445, 160}, {"分", 504, 160}};
// The settings screen's pictures and its four test sounds.
void WriteConfigSceneData(CDemoDataWriter& writer);
// The settings screen's buttons: a column of five state cells per label, `width` wide, each label
// as tall as a 26-pixel row allows, so it reads in an 800-pixel-wide window.
CDemoImage SettingsButtonCells(const std::vector<std::string>& labels, int width);
// The hover captions of the settings' three commands (defaults, cancel, back), side by side.
CDemoImage SettingsCommandCaptions(const std::vector<std::string>& captions);
// The first-start screen, the logos, the title, the system sounds and the title music.
void WriteFrontSceneData(CDemoDataWriter& writer);
// The CG gallery's, CG viewer's, replay list's and music room's pictures, the event pictures
// and the lines of their three lists.
void WriteMenuViewData(CDemoDataWriter& writer);
// The choice plate's settings and pictures, the story's layer pictures (a background and a
// character), and the sounds: music, an effect and two voices of different voice types.
void WriteChoiceAndSoundData(CDemoDataWriter& writer);
// The talk effects: slash pictures and sounds, sparks, particle pictures, an eye sheet with its
// figure and blink file, and a short movie kept loose.
void WriteCgEffectData(CDemoDataWriter& writer);

// The CG layers' pictures, under the names the game loads them by.
struct CgLayerFiles {
  static constexpr const char* kBackground = "obj\\bg\\demo_room.bmp";
  static constexpr const char* kBackgroundGlasses = "obj\\glasses\\demo_room.bmp";
  static constexpr const char* kCharacter = "obj\\chara\\demo_a.bmp";
  static constexpr const char* kCharacterGlasses = "obj\\glasses\\demo_a.bmp";
  // Six frames side by side for the frame-animation layer.
  static constexpr const char* kStrip = "obj\\anime\\demo_lamp.bmp";
  static constexpr int kStripFrames = 6;
  // An animation text and its sprite sheet of 4 x 2 cells.
  static constexpr const char* kAnimeText = "obj\\anime\\demo_sparkle.txt";
  static constexpr const char* kAnimeSheet = "obj\\anime\\demo_sparkle.bmp";
};
// Every picture above, with its eighth-size copy under "obj\small\" for save thumbnails.
void WriteCgLayerData(CDemoDataWriter& writer);
// The pictures of the talk picture's atmosphere layers: film noise, rain streaks, sand grains,
// a scrolling mist and an aura character with its flame columns and outline.
void WriteAtmosphereData(CDemoDataWriter& writer);
inline constexpr const char* kAtmosphereMistPicture = "bg\\fx_mist.bmp";
inline constexpr const char* kAtmosphereAuraPicture = "chara\\fx_aura.bmp";

// The first talk scene's street and the rule image of its change of scene.
void WriteTalkSceneData(CDemoDataWriter& writer);

// The staff roll: the three endings' pictures, the credit sheets and the ending theme.
void WriteStaffRollData(CDemoDataWriter& writer);

// The battle pictures in their three sets: status panels, digits, command windows and labels,
// markers, the figures beside the window and the message window's battle form.
void WriteBattleData(CDemoDataWriter& writer);

// The glasses content: a character under "sys_1", her companion in the "sys_3" archive and the
// loose "check" file; how dark the glasses make the screen around their clear square.
void WriteGlassesData(CDemoDataWriter& writer);
// How dark the story makes the screen around what the glasses light (the lens frame darkens the
// corners of the lit square alike).
inline constexpr int kGlassesBlackAlpha = 160;
inline constexpr const char* kGlassesCharacter = "sys_1\\sc\\a101_000.bmp";

// The story's questions: the banner on the question plate and the two option labels of each of
// the route's questions, "obj\k001_000.bmp" to "obj\k001_022.bmp".
inline constexpr int kChoicePictureCount = 23;
void WriteChoicePictureData(CDemoDataWriter& writer);

// The script-driven frame's settings, its scripts under "pg\" and their pictures and sounds.
void WriteScriptFrameData(CDemoDataWriter& writer);
void WriteFrameConfigSceneData(CDemoDataWriter& writer);

// The script frame's music room and replay gallery: layout files, pictures, short tracks and the
// replay rooms.
void WriteFrameRoomData(CDemoDataWriter& writer);
// A line of the music list naming the frame's music room pictures of a number (list button and
// title, written by WriteFrameRoomData): 0 and 1 for the menus' and the story's music, 2 for the
// ending theme, the frame's own tracks after them.
std::string MusicListLine(const std::string& trackFile, int pictures);
inline constexpr int kMenuMusicPictures = 0, kEndingThemePictures = 2, kFrameMusicPictures = 3;
// The frame's own short tracks, and every track of the music list: both music rooms draw a
// button and a title picture for each.
inline constexpr int kFrameTracks = 8, kMusicListTracks = kFrameMusicPictures + kFrameTracks;
// The title of the music list's track at `place`, as the music rooms write it.
std::string MusicTitle(int place);
// The script frame's CG gallery, CG viewer and save and load scene: layout files, pictures and
// the frame's CGs in the CG list.
void WriteFrameGalleryData(CDemoDataWriter& writer);

// Compiled talk scripts of the demo, assembled from the text sources of one folder.
struct DemoScript {
  std::string gamePath;  // "scr\<source name>"
  std::vector<uint8_t> bytes;
};
// Only scripts named like "pp_01_00.txt" to "pp_03_00.txt" may name bg_000_000.bmp to
// bg_000_003.bmp, which the talk picture blanks in every other script.
bool MayNameBlankedBackgrounds(const std::string& scriptName);
// Every ".txt" source of the folder, in name order; false with a message naming the first
// source that is malformed or names a blanked background.
bool AssembleDemoScripts(const std::string& sourceFolder, std::vector<DemoScript>& scripts, std::string& error);
void WriteDemoScripts(CDemoDataWriter& writer, const std::vector<DemoScript>& scripts);
// The demo's folder in the source tree: its text sources (scripts, settings).
std::string DemoSourceFolder();
// The route's opening scripts (story positions 0 to 5), in the source tree.
std::string OpeningScriptSources();
// The story after the opening: every other script the route plays, battles and endings included.
std::string StoryScriptSources();

// The cells a scene cuts a picture into: the picture's size is a multiple of them.
struct PictureGrid {
  std::string gamePath;
  int columns, rows;
};
const std::vector<PictureGrid>& PictureGrids();
const PictureGrid* FindPictureGrid(const std::string& gamePath);
// A picture the demo wrote (24-bit BMP with its ".alp" companion, if any), alpha included.
bool LoadDemoPicture(const std::string& path, CDemoImage& picture);
// The picture over a checkerboard where it is see-through, with `columns` x `rows` cells outlined.
CDemoImage PreviewOf(const CDemoImage& picture, int columns, int rows);
// A preview of every picture below `data`, under the same path below `out`; the count, or -1
// with `error`.
int WritePreviews(const std::string& data, const std::string& out, std::string& error);

// Every part's data, then the settings over `baseSettings` (empty: none). The scripts (the
// opening's from `scriptSources`, then the story's) are assembled first: a refused one stops
// everything, with `error` naming it and nothing written.
bool WriteDemoData(const std::string& folder, const std::string& baseSettings, std::string& error,
                   const std::string& scriptSources = OpeningScriptSources());
// A folder of one's own files (pictures, sounds, compiled talk scripts, scene scripts) laid over
// the data in `folder`: each file copied under the same path, `own/bg/x.bmp` becoming the game's
// `bg\x.bmp`, in place of a demo file of that name. False, with `error`, when `own` is not a
// readable folder, holds something that is neither a folder nor a file (a FIFO, a device, a link
// to a folder or to nothing), or a file cannot be copied.
bool LayOwnFiles(const std::string& own, const std::string& folder, std::string& error);
// Why `drawn` is not demo data WriteDemoData drew (no folder that can be read, or one without
// cfg/init.ini), naming it; "" when it is.
std::string DrawnDataRefusal(const std::string& drawn);
// Why a frame program cannot lay its demo data from the folder of one's own files `own` (--files)
// or the drawn data `drawn` (--data), each as given and empty when not given, naming it; "" when
// it can (`own` holding nothing LayOwnFiles refuses), and from then on both are known to the run as
// read (tools/common/RunInputs.h).
std::string ReadsDemoSources(const std::string& own, const std::string& drawn);
// The demo data in `folder`: copied from `drawn`, data WriteDemoData drew (checked first with
// DrawnDataRefusal), or written anew when `drawn` is empty; then the files of `own`, when given,
// laid over it. False, with `error`, when a step fails.
bool PutDemoData(const std::string& folder, const std::string& drawn, const std::string& own, std::string& error);
// The game folder from the data `WriteDemoData` wrote: each top folder packed into its
// "<folder>.pak" (a loose copy of it removed), "cfg" and the movies of "mov" copied loose.
bool LayOutGameFolder(const std::string& data, const std::string& game, std::string& error);

// The sample update distribution's pictures, written into `folder` under these names: the large
// progress dialog's (800 x 600) and the finish dialog's (250 x 344).
constexpr char kInstallerProgressPicture[] = "install1.bmp";
constexpr char kInstallerFinishPicture[] = "finish.bmp";
bool WriteInstallerPictures(const std::string& folder);
inline bool WriteDemoData(const std::string& folder, const std::string& baseSettings) {
  std::string error;
  return WriteDemoData(folder, baseSettings, error);
}

}  // namespace DemoData
