/*
 * Drives the window with synthetic clicks and keys, then checks its picture, caption, label and
 * error texts; two further tests start the built program as a child process and check its output
 * and exit status. The fixture fills a temporary directory with sample data and makes it current,
 * so the window and a directly run Benchmark load the same files. Random state, kernel level,
 * stage timers and current directory belong to the whole process, so tests set or restore what
 * they depend on. In particular, each run advances the random state, which must be 0 again before
 * a click whose frame is compared with the engine's.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <map>

#include "main_window.h"
#include "perf.h"
#include "random.h"
#include "sample_data.h"
#include "zsprite/cpu.h"
#include "zsprite/pic_writer.h"

namespace zsprite::gui {
namespace {

// Widgets need a live QApplication, so one is made before the first test and destroyed after the
// last, rather than during static destruction.
class QtApplication : public ::testing::Environment {
 public:
  void SetUp() override {
    // QApplication keeps a reference to argc and the pointers in argv for its whole life, so these
    // are static and outlive SetUp.
    static int argc = 1;
    static char name[] = "main_window_test";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QApplication>(argc, argv);
  }
  void TearDown() override { app_.reset(); }

 private:
  std::unique_ptr<QApplication> app_;
};
// Registered during static initialization, before the tests start. GoogleTest owns the object and
// deletes it; nothing here may.
const auto* const qt_environment = ::testing::AddGlobalTestEnvironment(new QtApplication);

// An existing file is truncated, so a test can replace one that SetUp wrote. A failed ASSERT
// returns from this helper only: the test is marked failed but its caller carries on.
void write(const QString& path, const std::vector<uint8_t>& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

// A data directory made current for the test, as `--data DIR` does, and the errors the form
// showed instead of message boxes.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    SampleData data = make_sample_data('X');
    write(dir_.filePath("arab.gmx"), data.pic_set);
    write(dir_.filePath("arab.p16"), data.palette);
    write(dir_.filePath("ground.bmp"), data.background);
    saved_dir_ = QDir::currentPath();
    QDir::setCurrent(dir_.path());
    set_random_state(0);
  }
  // Runs before the fixture's members are destroyed, so the process has left the directory by the
  // time dir_ deletes it.
  void TearDown() override { QDir::setCurrent(saved_dir_); }

  // The callback holds `this`, so a window must not outlive the fixture. Errors raised while the
  // window is being constructed are already in errors_ when this returns.
  std::unique_ptr<MainWindow> make_window() {
    return std::make_unique<MainWindow>([this](QWidget*, const QString& m) { errors_ << m; });
  }

  // The engine's own frame after `runs` presses, from the same data and random state 0.
  QImage engine_frame(int runs) {
    QImageBitmap screen(800, 600);
    Benchmark benchmark;
    benchmark.set_up(screen, load_background);
    // Set after set_up, so the runs start from state 0 whatever happened before them. The state is
    // left advanced on return, and callers reset it before they click.
    set_random_state(0);
    for (int i = 0; i < runs; ++i) benchmark.run();
    // A deep copy, because the bitmap dies with this function.
    return screen.image().copy();
  }

  // Paints the widget itself, so a missed repaint shows up even when the bitmap behind it is
  // right. QImage comparison takes the format into account, so expected frames are converted to
  // RGB32 as well.
  static QImage shown(MainWindow& form) {
    return form.picture_area()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }

  QTemporaryDir dir_;
  QString saved_dir_;
  QStringList errors_;
};

TEST_F(MainWindowTest, WidgetsHaveTheirGeometryAndCaptions) {
  auto form = make_window();
  // A successful run replaces this caption with its report, so later tests read "Form1" as "no run
  // has completed".
  EXPECT_EQ(form->windowTitle(), "Form1");
  EXPECT_EQ(form->size(), QSize(830, 700));
  EXPECT_EQ(form->pos(), QPoint(94, 61));
  EXPECT_EQ(form->picture_area()->geometry(), QRect(8, 16, 800, 600));
  EXPECT_EQ(form->run_button()->geometry(), QRect(720, 624, 75, 25));
  EXPECT_EQ(form->run_button()->text(), "Button2");
  // The level choice and the stages label share the strip left of the button, below the picture.
  for (QWidget* added :
       {static_cast<QWidget*>(form->kernels()), static_cast<QWidget*>(form->threads()),
        static_cast<QWidget*>(form->stages())}) {
    // The picture starts at row 16 and is 600 high, so row 616 is the first one free below it.
    EXPECT_GE(added->geometry().top(), 16 + 600) << added->objectName().toStdString();
    // QRect::right() is the last column inside, left + width - 1, so at most 719 leaves the
    // button's first column, 720, uncovered.
    EXPECT_LT(added->geometry().right(), 720) << added->objectName().toStdString();
    EXPECT_LE(added->geometry().bottom(), 700) << added->objectName().toStdString();
  }
  EXPECT_FALSE(form->kernels()->geometry().intersects(form->stages()->geometry()));
  EXPECT_FALSE(form->threads()->geometry().intersects(form->stages()->geometry()));
  EXPECT_FALSE(form->threads()->geometry().intersects(form->kernels()->geometry()));
  EXPECT_EQ(form->screen_bitmap()->width(), 800);
  EXPECT_EQ(form->screen_bitmap()->height(), 600);
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join("; ").toStdString();
}

TEST_F(MainWindowTest, ClickRendersTheRunsFrameAndShowsTheReport) {
  QImage expected_after_one = engine_frame(1);
  // Starts over from state 0 and repeats the first run, so this is the frame after both runs, not
  // after one run from a later state.
  QImage expected_after_two = engine_frame(2);
  set_random_state(0);
  auto form = make_window();
  form->show();

  QTest::mouseClick(form->run_button(), Qt::LeftButton);
  // Eight name:seconds pairs with at least seven decimals. Each is followed by a space, the last
  // included, hence the space before the end anchor.
  static const QRegularExpression report(
      "^ground:\\d+\\.\\d{7,} frame:\\d+\\.\\d{7,} grass:\\d+\\.\\d{7,} obj:\\d+\\.\\d{7,} "
      "draw:\\d+\\.\\d{7,} copy:\\d+\\.\\d{7,} z-z:\\d+\\.\\d{7,} win:\\d+\\.\\d{7,} $");
  EXPECT_TRUE(report.match(form->windowTitle()).hasMatch()) << form->windowTitle().toStdString();
  EXPECT_EQ(form->screen_bitmap()->image(), expected_after_one);
  EXPECT_EQ(shown(*form), expected_after_one.convertToFormat(QImage::Format_RGB32));

  // The second press continues the random sequence: a different scene, the engine's second.
  QTest::mouseClick(form->run_button(), Qt::LeftButton);
  // Without this, two equal frames would let a window that ignored the second press pass the
  // comparisons below.
  EXPECT_NE(expected_after_two, expected_after_one);
  EXPECT_EQ(form->screen_bitmap()->image(), expected_after_two);
  EXPECT_EQ(shown(*form), expected_after_two.convertToFormat(QImage::Format_RGB32));
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join("; ").toStdString();
}

// "Run 1 alone, avx2 kernels on 1 thread: ground 1.29 ms, frame ...\nCaption: ..." with every
// stage in ms; the figures, by stage name.
std::map<std::string, double> expect_stages(const QString& text, SimdLevel level,
                                            const char* threads = "1 thread", int run = 1) {
  // Only z-z may carry an exponent, as in 5e-05; the other stages must be in plain decimals.
  static const QRegularExpression stages(
      "^Run (\\d+) alone, (\\w+) kernels on (\\d+ threads?): ground [0-9.]+ ms, frame [0-9.]+ ms, "
      "grass [0-9.]+ ms, obj [0-9.]+ ms, draw [0-9.]+ ms, copy [0-9.]+ ms, z-z [0-9.e-]+ ms, win "
      "[0-9.]+ ms\n(Caption: .*)$");
  QRegularExpressionMatch match = stages.match(text);
  EXPECT_TRUE(match.hasMatch()) << text.toStdString();
  // ASSERT macros need a void function, so a mismatch is recorded above and ends here with an
  // empty map, before the captures are used.
  if (!match.hasMatch()) return {};
  EXPECT_EQ(match.captured(1).toInt(), run);
  EXPECT_EQ(match.captured(2).toStdString(), simd_level_name(level));
  EXPECT_EQ(match.captured(3).toStdString(), threads);
  EXPECT_EQ(match.captured(4),
            run == 1 ? QString("Caption: the same in seconds; each run adds to it.")
                     : QString("Caption: the totals of runs 1 to %1, in seconds.").arg(run));
  std::map<std::string, double> ms;
  static const QRegularExpression figure("([a-z-]+) ([0-9.e-]+) ms");
  // Only the first line is searched. There "ground 1.29 ms" gives ms["ground"] = 1.29, while "on 1
  // thread" is passed over for want of "ms".
  for (const QRegularExpressionMatch& m : figure.globalMatch(text.section('\n', 0, 0)))
    ms[m.captured(1).toStdString()] = m.captured(2).toDouble();
  return ms;
}

// The label shown in docs/cli.md is one the window writes.
TEST(GuiReference, TheLabelInTheReferenceIsTheWindows) {
  QFile doc(ZSPRITE_SOURCE_DIR "/docs/cli.md");
  ASSERT_TRUE(doc.open(QIODevice::ReadOnly)) << doc.fileName().toStdString();
  const QStringList lines = QString::fromUtf8(doc.readAll()).split('\n');
  // The label takes two lines in the document, so the line after the match must exist too.
  const qsizetype at = lines.indexOf(QRegularExpression("^ *Run \\d+ alone, .*"));
  ASSERT_GE(at, 0) << "no label in docs/cli.md";
  ASSERT_LT(at + 1, lines.size());
  SimdLevel avx2;
  // Looked up by name instead of detected, so the result doesn't depend on the processor running
  // the test.
  ASSERT_TRUE(simd_level_from_name("avx2", &avx2));
  // The pattern is anchored at the start, so the document's indentation is trimmed off. Run 2
  // selects the wording about totals.
  expect_stages(lines[at].trimmed() + "\n" + lines[at + 1].trimmed(), avx2, "1 thread", 2);
}

// The caption's seconds by stage name.
std::map<std::string, double> caption_seconds(const QString& caption) {
  std::map<std::string, double> seconds;
  // The space after the number is part of the match, as in the caption's own layout, where the
  // last item has one too.
  static const QRegularExpression item("([a-z-]+):([0-9.]+) ");
  for (const QRegularExpressionMatch& m : item.globalMatch(caption))
    seconds[m.captured(1).toStdString()] = m.captured(2).toDouble();
  return seconds;
}

// The label holds each run alone; the caption adds them up, as it says.
TEST_F(MainWindowTest, LabelHoldsThisRunAndTheCaptionTheTotals) {
  perf_reset();  // the caption's totals start with this window's runs
  auto form = make_window();
  form->show();
  // Label figures are milliseconds for one run; they are added up here in seconds, the caption's
  // unit.
  std::map<std::string, double> sum;
  for (int run = 1; run <= 2; ++run) {
    QTest::mouseClick(form->run_button(), Qt::LeftButton);
    EXPECT_EQ(form->runs(), run);
    for (const auto& [name, ms] :
         expect_stages(form->stages()->text(), simd_level(), "1 thread", run))
      sum[name] += ms / 1000;
  }
  const std::map<std::string, double> caption = caption_seconds(form->windowTitle());
  ASSERT_EQ(caption.size(), 8u) << form->windowTitle().toStdString();
  ASSERT_EQ(sum.size(), 8u);
  // The relative part allows for rounding in the label: 1.29 ms may be off by 0.005, about 0.4%.
  // The fixed part covers the caption's last decimals for stages near zero. A stage totalling 0.01
  // s may differ by 3e-7 + 6e-5 = 6.03e-5 s.
  for (const auto& [name, seconds] : caption)
    EXPECT_NEAR(seconds, sum[name], 3e-7 + 0.006 * sum[name]) << name;
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join("; ").toStdString();
}

TEST_F(MainWindowTest, LabelShowsTheStagesOfTheLevelChosen) {
  QImage expected = engine_frame(1).convertToFormat(QImage::Format_RGB32);
  auto form = make_window();
  form->show();
  QComboBox* kernels = form->kernels();
  // Entries stand in the order of supported_simd_levels(), which lets the loop below use one index
  // for both.
  ASSERT_EQ(static_cast<size_t>(kernels->count()), supported_simd_levels().size());
  EXPECT_EQ(kernels->currentText().toStdString(), simd_level_name(detected_simd_level()));
  EXPECT_TRUE(form->stages()->text().isEmpty());

  // Each level from the same random state: the same frame, reported under its own level.
  for (int i = kernels->count() - 1; i >= 0; --i) {
    kernels->setCurrentIndex(i);
    const SimdLevel level = supported_simd_levels()[static_cast<size_t>(i)];
    // The choice takes effect at once, without waiting for a run.
    EXPECT_EQ(simd_level(), level);
    set_random_state(0);
    QTest::mouseClick(form->run_button(), Qt::LeftButton);
    expect_stages(form->stages()->text(), level, "1 thread", kernels->count() - i);
    EXPECT_EQ(shown(*form), expected) << simd_level_name(level);
  }
  // The level outlives this window, so the detected one, last in the list, is put back for the
  // tests that follow.
  kernels->setCurrentIndex(kernels->count() - 1);
  EXPECT_EQ(simd_level(), detected_simd_level());
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join("; ").toStdString();
}

TEST_F(MainWindowTest, ThreadChoiceRendersTheSameFrame) {
  QImage expected = engine_frame(1).convertToFormat(QImage::Format_RGB32);
  auto form = make_window();
  form->show();
  QComboBox* threads = form->threads();
  // Guarantees that index 1, the entry for two threads, exists.
  ASSERT_GE(threads->count(), 2);
  EXPECT_EQ(threads->currentText(), "1 thread");
  threads->setCurrentIndex(1);
  EXPECT_EQ(form->benchmark().threads(), 2);
  set_random_state(0);
  QTest::mouseClick(form->run_button(), Qt::LeftButton);
  expect_stages(form->stages()->text(), simd_level(), "2 threads");
  EXPECT_EQ(shown(*form), expected);
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join("; ").toStdString();
}

TEST_F(MainWindowTest, EnterPressesTheButtonAsSpaceDoes) {
  QImage expected = engine_frame(1);
  // Return is the main key and Enter the keypad's. Each key gets a new window, so a caption left
  // by the previous key can't pass for its result.
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
    auto form = make_window();
    form->show();
    set_random_state(0);
    QTest::keyClick(form->run_button(), key);
    EXPECT_NE(form->windowTitle(), "Form1") << key;
    EXPECT_EQ(form->screen_bitmap()->image(), expected) << key;
  }
  // From the level choice too, which has no use for Enter.
  auto form = make_window();
  form->show();
  QTest::keyClick(form->kernels(), Qt::Key_Return);
  // The random state has moved on since the loop, so only the caption is checked, not the frame.
  EXPECT_NE(form->windowTitle(), "Form1");
}

TEST_F(MainWindowTest, EveryMissingFileIsNamedInOneMessage) {
  for (const char* name : {"arab.gmx", "arab.p16", "ground.bmp"})
    ASSERT_TRUE(QFile::remove(dir_.filePath(name)));
  auto form = make_window();
  ASSERT_EQ(errors_.size(), 1) << errors_.join(" | ").toStdString();
  // Under the directory they were looked for in, each worded the same way, then what to do.
  const QString dir = QDir::currentPath();
  EXPECT_EQ(errors_[0].split('\n'),
            QStringList({"3 data files in " + dir + " could not be loaded:",
                         "arab.gmx: cannot open: No such file or directory",
                         "arab.p16: cannot open: No such file or directory",
                         "ground.bmp: cannot open: No such file or directory",
                         "Run `zsprite sample " + dir +
                             "` to make sample data there, or start zsprite-gui with --data DIR."}))
      << errors_[0].toStdString();
  // Missing files leave the button enabled: the press tries a run, and its failure is a second
  // message that the label repeats.
  QTest::mouseClick(form->run_button(), Qt::LeftButton);
  ASSERT_EQ(errors_.size(), 2);
  EXPECT_EQ(form->stages()->text(), "The last run stopped: " + errors_[1]);
}

// A set no run can draw is shown once; the button stays off, and neither a click nor a key
// runs anything or shows it again.
TEST_F(MainWindowTest, EmptySetIsShownOnceAndRunsAreRefused) {
  write(dir_.filePath("arab.gmx"), write_pic_set('X', {}));
  auto form = make_window();
  form->show();
  ASSERT_EQ(errors_.size(), 1) << errors_.join(" | ").toStdString();
  EXPECT_TRUE(errors_[0].endsWith("arab.gmx: the set holds no pictures"))
      << errors_[0].toStdString();
  EXPECT_FALSE(form->run_button()->isEnabled());
  EXPECT_EQ(form->stages()->text(), errors_[0]);
  QTest::mouseClick(form->run_button(), Qt::LeftButton);
  // A disabled button takes no key presses, so they go to the form itself.
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) QTest::keyClick(form.get(), key);
  EXPECT_EQ(errors_.size(), 1);
  EXPECT_EQ(form->windowTitle(), "Form1");
}

// Help and version are answered before Qt looks for a display.
TEST(GuiProgram, HelpAndVersionNeedNoDisplay) {
  // The program is expected beside the test binary. applicationDirPath needs the application
  // object that the global environment made.
  const QString program = QCoreApplication::applicationDirPath() + "/zsprite-gui";
  if (!QFile::exists(program)) GTEST_SKIP() << "zsprite-gui was not built";
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove("DISPLAY");
  environment.remove("WAYLAND_DISPLAY");
  environment.insert("QT_QPA_PLATFORM", "xcb");  // no display: a QApplication would abort
  for (const char* option : {"--help", "--version"}) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, {option});
    ASSERT_TRUE(process.waitForFinished(20000)) << option;
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << option;
    EXPECT_EQ(process.exitCode(), 0) << option << process.readAllStandardError().toStdString();
    const QString text = QString::fromLocal8Bit(process.readAllStandardOutput());
    static const QRegularExpression version("^zsprite-gui \\d+\\.\\d+(\\.\\d+)?\n$");
    EXPECT_TRUE(std::string(option) == "--help" ? text.startsWith("usage: zsprite-gui")
                                                : version.match(text).hasMatch())
        << option << ": " << text.toStdString();
  }
  QProcess bogus;
  // The display is still missing here, which alone would end with status 1. Status 2 therefore
  // shows that the kernel level is checked before the display.
  environment.insert("ZSPRITE_SIMD", "bogus");
  bogus.setProcessEnvironment(environment);
  bogus.start(program, {});
  ASSERT_TRUE(bogus.waitForFinished(20000));
  EXPECT_EQ(bogus.exitCode(), 2);
  EXPECT_TRUE(QString::fromLocal8Bit(bogus.readAllStandardError()).contains("scalar, sse2, avx2"));
}

// Without a display the program says so in one line and ends with status 1, before the
// calibration: no display named at all, or one named that no server answers.
TEST(GuiProgram, WithoutADisplayOneLineAndStatusOne) {
  const QString program = QCoreApplication::applicationDirPath() + "/zsprite-gui";
  if (!QFile::exists(program)) GTEST_SKIP() << "zsprite-gui was not built";
  const QString hint = "; `zsprite bench` runs the benchmark headless\n";
  struct Case {
    const char* display;   // nullptr: unset
    const char* platform;  // QT_QPA_PLATFORM; nullptr: unset
    QString expected;      // the whole of stderr, or its start when it ends in "..."
  };
  QString unused = ":7391";  // a display number no server has
  // Tries the next number while a socket file exists: if the one for :7391 is there, mid(1) drops
  // the colon and :7392 follows.
  while (QFile::exists("/tmp/.X11-unix/X" + unused.mid(1)))
    unused = ":" + QString::number(unused.mid(1).toInt() + 1);
  // Kept in a variable because Case stores a bare pointer into these bytes; a temporary would
  // leave it dangling.
  const QByteArray unused_bytes = unused.toLatin1();
  const Case cases[] = {
      {nullptr, nullptr, "zsprite-gui: no display: DISPLAY and WAYLAND_DISPLAY are unset" + hint},
      {nullptr, "xcb", "zsprite-gui: no display: ..."},
      {unused_bytes.constData(), nullptr,
       "zsprite-gui: no display: could not connect to display " + unused + hint},
  };
  for (const Case& c : cases) {
    // All three variables are cleared first, so a case sees only what it sets, whatever desktop
    // the tests run on.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.remove("QT_QPA_PLATFORM");
    if (c.display) environment.insert("DISPLAY", c.display);
    if (c.platform) environment.insert("QT_QPA_PLATFORM", c.platform);
    QProcess process;
    process.setProcessEnvironment(environment);
    QElapsedTimer timer;
    timer.start();
    process.start(program, {"--data", "."});
    ASSERT_TRUE(process.waitForFinished(20000)) << c.expected.toStdString();
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    SCOPED_TRACE(err.toStdString());
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_EQ(err.count('\n'), 1);
    if (c.expected.endsWith("...")) {
      // chopped(3) drops the dots. The text between this start and the hint is left open.
      EXPECT_TRUE(err.startsWith(c.expected.chopped(3)));
      EXPECT_TRUE(err.endsWith(hint));
    } else {
      EXPECT_EQ(err, c.expected);
    }
    // Elapsed time stands in for seeing whether the calibration ran; it includes starting the
    // process, so a heavily loaded machine eats into the margin.
    EXPECT_LT(timer.elapsed(), 900) << "the calibration ran first";
  }
}

TEST_F(MainWindowTest, MissingBackgroundIsShownAndTheWindowGoesOn) {
  ASSERT_TRUE(QFile::remove(dir_.filePath("ground.bmp")));
  auto form = make_window();
  ASSERT_EQ(errors_.size(), 1);
  EXPECT_EQ(errors_[0], "A data file in " + QDir::currentPath() +
                            " could not be loaded:\nground.bmp: cannot open: No such file or "
                            "directory");

  for (int press = 0; press < 2; ++press) {
    QTest::mouseClick(form->run_button(), Qt::LeftButton);
    // One message came from loading, so the presses bring the count to 2 and then 3: the window
    // survives a failed run and reports the next one afresh.
    ASSERT_EQ(errors_.size(), 2 + press);
    EXPECT_EQ(errors_.last(), "paste_layer2zlayer: layer=nil");
    EXPECT_EQ(form->windowTitle(), "Form1");
  }
}

TEST_F(MainWindowTest, MissingPictureSetIsNamedAndTheRunRefusesClearly) {
  ASSERT_TRUE(QFile::remove(dir_.filePath("arab.gmx")));
  auto form = make_window();
  ASSERT_EQ(errors_.size(), 1);
  EXPECT_TRUE(errors_[0].contains("arab.gmx")) << errors_[0].toStdString();
  QTest::mouseClick(form->run_button(), Qt::LeftButton);
  ASSERT_EQ(errors_.size(), 2);
  // The run's own error must name the file again, so the cause is still clear once the first
  // message is gone.
  EXPECT_TRUE(errors_[1].contains("arab.gmx")) << errors_[1].toStdString();
  EXPECT_EQ(form->windowTitle(), "Form1");
}

}  // namespace
}  // namespace zsprite::gui
