/*
 * Tests how a scene's layout file becomes pictures, buttons, captions and grid numbers. The text
 * is put together from records, each a key line, value lines and a closing ##, and read into a
 * CSceneLayout. The tests then look things up by place number, or call the layout's select, show
 * and caption methods and check what is visible, checked or disabled. Category buttons stand at
 * places 10 to 19 and page buttons at 20 to 29.
 */
#include "sdk/gameframewithscript/SceneLayout.h"
#include "sdk/gameframewithscript/tests/LayoutFixture.h"

namespace GameFrameWithScriptTesting {
namespace {

constexpr unsigned kAllRecords = CSceneLayout::RECORD_OBJECT | CSceneLayout::RECORD_PAGE_FRAME_NUM |
                                 CSceneLayout::RECORD_FRAME | CSceneLayout::RECORD_PAGE_SHOW_OBJECT;

class SceneLayoutTest : public LayoutFixture {
 protected:
  void SetUp() override {
    LayoutFixture::SetUp();
    m_Picture = Image("picture.bmp", 16, 8);
    m_Button = Image("button.bmp", 50, 10);
    m_Caption = Image("caption.bmp", 12, 4);
  }
  // A button record at (x, y) with a caption file at (cx, cy) of the motion kind.
  std::string ButtonRecord(const std::string& key, int x, int y, const std::string& caption, int cx, int cy,
                           int kind = 1) {
    // The 5,1 grid cuts the 50 x 10 picture into 10 x 10 cells. After the cells come the caption's
    // file and position, two pairs left at zero here, and the motion kind. Values carry no names,
    // so their order alone gives them meaning.
    return key + "\n" + m_Button + "\n" + std::to_string(x) + "," + std::to_string(y) +
           "\n5,1\n0,0\n1,0\n2,0\n3,0\n4,0\n" + caption + "\n" + std::to_string(cx) + "," + std::to_string(cy) +
           "\n0,0\n0,0\n" + std::to_string(kind) + "\n##\n";
  }
  bool Read(const std::string& text, CSceneLayout& layout, const CSceneLayout::RecordHandler& own = nullptr) {
    WriteCfg("Scene.ini", text);
    return layout.Read("cfg\\Scene.ini", kAllRecords, kSceneButtonKeys, own);
  }
  std::string m_Picture, m_Button, m_Caption;
};

TEST_F(SceneLayoutTest, RecordLinesFieldsAndEarlyEnds) {
  CSceneLayout layout(m_Pool.get());
  std::vector<std::vector<int>> own;
  const auto handler = [&](const std::string& key, CLayoutRecordReader& reader) {
    if (key != "#mine") return false;
    // No record below holds -7, so one left over shows a field that was never written.
    std::vector<int> values(3, -7);
    reader.ReadPair(values[0], values[1]);  // three fields: the third dropped
    reader.ReadInt(values[2]);
    own.push_back(values);
    return true;
  };
  // Object 0 has two columns, so its cell is 16 / 2 = 8 pixels wide; neither the extra 99 nor the
  // comment line may shift the fields after them. The empty #object makes no object, so three
  // records give a count of 2.
  ASSERT_TRUE(Read("#object\n" + m_Picture + "\n3,4,99\n// comment only\n2 1\n1 0\n##\n" +  // object 0
                       "#object\n##\n" +                                                    // nothing
                       "#object\n" + m_Picture + "\n5,6\n##\n" +                            // grid and cell 0
                       "#page_frame_num\n4,3\n##\n#page_frame_num\n##\n" +                 // short keeps 4 x 3
                       "#mine\n1,2,3\n##\n#mine\n8 9\n##\n" + "unknown key\n#mine\n5\n4\nrest\n##\n",
                   layout, handler));
  ASSERT_EQ(2u, layout.ObjectCount());
  EXPECT_EQ(3, layout.Object(0)->GetPosition().x);
  EXPECT_EQ(4, layout.Object(0)->GetPosition().y);
  EXPECT_EQ(1, layout.Object(0)->m_CellColumn);
  EXPECT_EQ(8, layout.Object(0)->GetSize().cx) << "two columns of a 16-pixel image";
  EXPECT_EQ(5, layout.Object(1)->GetPosition().x);
  EXPECT_EQ(0, layout.Object(1)->m_CellColumn) << "fields after the early end are 0";
  EXPECT_EQ(16, layout.Object(1)->GetSize().cx) << "grid 0 counts as one cell";
  EXPECT_EQ(4, layout.m_GridColumns);
  EXPECT_EQ(3, layout.m_GridRows);
  // A short line differs from a missing one: 5 alone sets the second value to 0, while a record
  // that ends before ReadInt leaves -7 in place.
  const std::vector<std::vector<int>> expected = {{1, 2, -7}, {8, 9, -7}, {5, 0, 4}};
  EXPECT_EQ(expected, own) << "an early end leaves fields as they were; the rest of a record is skipped";
}

TEST_F(SceneLayoutTest, ButtonsCaptionsAndTheirSharing) {
  CSceneLayout layout(m_Pool.get());
  ASSERT_TRUE(Read(ButtonRecord("#button_gotosave", 0, 0, m_Caption, 30, 40) +
                       ButtonRecord("#button_gotoload", 10, 0, m_Caption, 30, 40) +   // shares place 0's
                       ButtonRecord("#button_gotocgview", 20, 0, m_Caption, 31, 40) +  // elsewhere: its own
                       ButtonRecord("#button_init", 30, 0, m_Caption, 0, 0) +
                       ButtonRecord("#button_return", 40, 0, "", 0, 0) +
                       ButtonRecord("#button_gotoconfig", 0, 20, m_Caption, 0, 0, 6) +
                       ButtonRecord("#button_gotoexit", 0, 20, m_Caption, 0, 0) +
                       ButtonRecord("#button_gotoexit", 5, 30, m_Caption, 50, 0, 0) +  // replaces place 7
                       ButtonRecord("#button_sub_page03", 0, 30, "missing.bmp", 0, 0),
                   layout));
  // A button stays when its caption cannot be made: the missing file at place 22 and motion kind 6
  // at place 5 both give -1, while kind 0 at place 7 is accepted. Place 1 gives 0 because a shared
  // caption goes by the place that first made it.
  struct Case {
    int place;
    bool button;
    int kind;
    int caption;  // the place whose caption is shown, -1 none
  } const cases[] = {{0, true, 3, 0},   {1, true, 3, 0},  {2, true, 3, 2}, {9, false, 0, -1}, {8, true, 4, -1},
                     {5, true, 3, -1},  {7, true, 3, 7},  {22, true, 0, -1}, {10, false, 0, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.place);
    CGameScript_ButtonSpriteTask* task = layout.Button(c.place);
    EXPECT_EQ(c.button, task != nullptr);
    if (task) {
      EXPECT_EQ(c.kind, task->GetKind());
    }
    EXPECT_EQ(c.caption, layout.CaptionFor(c.place));
  }
  EXPECT_EQ(5, layout.Button(7)->GetPosition().x) << "the later record replaced the button";
  int x = 0, y = 0;
  // The caption was replaced along with its button: the first #button_gotoexit record had x 0, the
  // second 50.
  layout.Caption(7)->motion->GetPosition(&x, &y);
  EXPECT_EQ(50, x);

  // Moving between two buttons of one caption keeps it in; entering another starts it out.
  VostGameSDK4th::GameBase::CMotionTextureBase* shared = layout.Caption(0)->motion.get();
  VostGameSDK4th::GameBase::CMotionTextureBase* own = layout.Caption(2)->motion.get();
  EXPECT_FALSE(shared->IsVisible());
  layout.EnterCaption(0);
  EXPECT_TRUE(shared->IsIn());
  layout.EnterCaption(1);
  EXPECT_TRUE(shared->IsIn()) << "the shared caption stays in";
  layout.EnterCaption(2);
  EXPECT_TRUE(shared->IsOut());
  EXPECT_TRUE(own->IsIn());
  layout.EnterCaption(0);
  EXPECT_TRUE(shared->IsIn()) << "a caption going out starts in again at once";
  layout.LeaveCaptions();
  EXPECT_TRUE(shared->IsOut());
  EXPECT_TRUE(own->IsOut());
  // A caption going out stays visible until its motion has run; 40 updates are enough for that.
  for (int i = 0; i < 40; ++i) layout.Update();
  EXPECT_FALSE(shared->IsVisible());

  layout.Finalize();
  EXPECT_EQ(nullptr, layout.Button(0));
  EXPECT_EQ(-1, layout.CaptionFor(0));
}

TEST_F(SceneLayoutTest, PagePicturesReplaceAndShowOneAtATime) {
  const auto page = [&](int category, int number, int x) {
    return "#page_show_object\n" + std::to_string(category) + "," + std::to_string(number) + "\n" + m_Picture +
           "\n" + std::to_string(x) + ",0\n1,1\n0,0\n##\n";
  };
  CSceneLayout layout(m_Pool.get());
  // Pictures are kept at category * 10 + number, so page(1, 3, 3) lands at 1 * 10 + 3 = 13.
  // Category 10 and number -1 would fall outside the 0 to 99 this gives, so both records must be
  // dropped.
  ASSERT_TRUE(Read(page(0, 0, 1) + page(0, 0, 2) + page(1, 3, 3) + page(10, 0, 4) + page(0, -1, 5), layout));
  EXPECT_EQ(2, layout.PagePicture(0)->GetPosition().x) << "the later record replaced the earlier";
  EXPECT_EQ(3, layout.PagePicture(13)->GetPosition().x);
  int pictures = 0;
  for (int i = 0; i < CSceneLayout::kPages; ++i) pictures += layout.PagePicture(i) != nullptr;
  EXPECT_EQ(2, pictures) << "pages outside 0-9 are ignored";
  EXPECT_EQ(0, layout.PagePicture(13)->m_Form.bright) << "hidden until its page is chosen";
  // A page is hidden by brightness 0 and stays loaded, so it can be shown again without reading
  // the file.
  layout.ShowPage(1, 3);
  EXPECT_EQ(255, layout.PagePicture(13)->m_Form.bright);
  EXPECT_EQ(0, layout.PagePicture(0)->m_Form.bright);
  layout.ShowPage(0, 0);
  EXPECT_EQ(0, layout.PagePicture(13)->m_Form.bright);
  EXPECT_EQ(255, layout.PagePicture(0)->m_Form.bright);
}

TEST_F(SceneLayoutTest, CategoryAndPageButtonsActAsRadioGroups) {
  std::string text;
  for (int i = 1; i <= 10; ++i) {
    // Numbers in the keys have two digits and start at 1 while places start at 0:
    // #button_sub_page03 is place 22.
    const std::string n = std::to_string(i / 10) + std::to_string(i % 10);
    text += ButtonRecord("#button_category_page" + n, i * 5, 0, "", 0, 0);
    text += ButtonRecord("#button_sub_page" + n, i * 5, 20, "", 0, 0);
  }
  CSceneLayout layout(m_Pool.get());
  ASSERT_TRUE(Read(text, layout));
  // Category 2 with three pages: places 20 to 22 stay usable, and the other seven are both
  // disabled and dark.
  layout.SelectCategory(2, 3);
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(i == 2, layout.Button(10 + i)->GetButton()->IsCheck());
    EXPECT_EQ(i >= 3, layout.Button(20 + i)->GetButton()->IsDisable());
    EXPECT_EQ(i < 3 ? 255 : 0, layout.Button(20 + i)->m_Form.bright);
  }
  // The second choice must uncheck the first but leave the disabled state alone, or pages beyond
  // the count would become usable.
  layout.SelectPage(2, 1);
  layout.SelectPage(2, 2);
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(i == 2, layout.Button(20 + i)->GetButton()->IsCheck());
    EXPECT_EQ(i >= 3, layout.Button(20 + i)->GetButton()->IsDisable()) << "disabled pages stay disabled";
  }
  // A larger count must also undo the disabling done for the smaller one.
  layout.SelectCategory(5, 10);
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(layout.Button(20 + i)->GetButton()->IsDisable()) << i;
  EXPECT_FALSE(layout.Button(12)->GetButton()->IsCheck());
}

TEST_F(SceneLayoutTest, GridCheckAndTheFrameRecord) {
  // Both numbers must be above zero and their product within the limit: 25 x 20 = 500 passes, 25 x
  // 21 = 525 does not. Read succeeds in all these cases, even with no grid record, so only
  // CheckGrid tells a usable grid.
  struct Case {
    const char* record;
    bool valid;
  } const cases[] = {{"#page_frame_num\n0,3\n##\n", false},   {"#page_frame_num\n3,0\n##\n", false},
                     {"#page_frame_num\n25,21\n##\n", false}, {"// no grid\n", false},
                     {"#page_frame_num\n25,20\n##\n", true},  {"#page_frame_num\n3,4\n##\n", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    CSceneLayout layout(m_Pool.get());
    ASSERT_TRUE(Read(c.record, layout));
    EXPECT_EQ(c.valid, layout.CheckGrid("cfg\\Scene.ini"));
  }
  CSceneLayout layout(m_Pool.get());
  std::string frame = "#frame\nback.bmp\nfront.bmp\n3,1\n";
  for (int i = 0; i < 5; ++i) frame += std::to_string(i) + ",0\n";
  frame += "4,2\n";
  for (int i = 0; i < 5; ++i) frame += "0," + std::to_string(i) + "\n";
  // Eight pairs, (0,1) and (10,11) up to (70,71), give an origin and then a step for each of four
  // parts. The second pair is thus the back's step, the third the front's origin and the last the
  // caption's step.
  for (int i = 0; i < 8; ++i) frame += std::to_string(i * 10) + "," + std::to_string(i * 10 + 1) + "\n";
  frame += "3\n##\n#frame\nback2.bmp\n##\n";
  ASSERT_TRUE(Read(frame, layout));
  const SCENE_FRAME& f = layout.m_Frame;
  EXPECT_EQ("back2.bmp", f.back.file) << "a short record writes what it reaches";
  EXPECT_EQ("front.bmp", f.front.file) << "and keeps the rest";
  EXPECT_EQ(3, f.back.columns);
  EXPECT_EQ(4, f.back.cells.cell[4][0]);
  EXPECT_EQ(4, f.front.columns);
  EXPECT_EQ(2, f.front.rows);
  EXPECT_EQ(4, f.front.cells.cell[4][1]);
  EXPECT_EQ(0, f.origin[SCENE_FRAME::PART_BACK][0]);
  EXPECT_EQ(11, f.step[SCENE_FRAME::PART_BACK][1]);
  EXPECT_EQ(20, f.origin[SCENE_FRAME::PART_FRONT][0]);
  EXPECT_EQ(71, f.step[SCENE_FRAME::PART_CAPTION][1]);
  EXPECT_EQ(3, f.captionKind);
}

TEST_F(SceneLayoutTest, MissingFileReadsNothing) {
  CSceneLayout layout(m_Pool.get());
  EXPECT_FALSE(layout.Read("cfg\\Absent.ini", kAllRecords, kSceneButtonKeys));
  EXPECT_EQ(0u, layout.ObjectCount());
  EXPECT_FALSE(layout.CheckGrid("cfg\\Absent.ini"));
  // The layout holds nothing here, and updating and drawing it must simply return.
  layout.Update();
  layout.DrawObjects();
  layout.DrawButtons();
  layout.DrawCaptions();
}

}  // namespace
}  // namespace GameFrameWithScriptTesting
