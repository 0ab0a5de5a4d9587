#include "kit_thread.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QObject>
#include <QPixmapCache>
#include <QPointer>
#include <QTranslator>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <semaphore>
#include <thread>
#include <vector>

#include "thread_queue.h"

namespace zuvola::kit {
namespace {

// The lock and the signal live as long as the process: the kit thread may still be signalling when the exiting
// thread runs the static destructors, and a late kit call during them still finds both.
std::mutex& stateMutex = *new std::mutex();  // guards context, kitThread and the started / stopped flags
std::condition_variable& contextReady = *new std::condition_variable();
// Qt hands a posted call to the kit thread through locks of its own, which the thread sanitizer cannot see. This
// lock is held while a call is posted and taken again before the call runs, so everything the caller did before
// posting visibly happens before the call.
std::mutex& handOffMutex = *new std::mutex();
QObject* context = nullptr;
std::thread* kitThread = nullptr;
std::atomic<std::thread::id> kitThreadId;
bool started = false;
bool stopped = false;
bool parked = false;  // the kit thread has stopped for the end of the process and will run no more Qt code

std::vector<void (*)()>& ResetHooks() {
  static auto* hooks = new std::vector<void (*)()>();
  return *hooks;
}

QtMessageHandler previousHandler = nullptr;

std::atomic<void (*)()> displayLostHandler{nullptr};

// Qt's display plug-ins end the process with exit() on the kit thread when the connection to the display breaks (the
// X server ends): that is the only way the kit thread ever ends, as it otherwise parks for good. exit() releases the
// calling thread's own thread-local objects first, so this one's release on the kit thread is the loss of the display,
// seen before any exit handler runs and while the program's files and converters are still as they were. The program
// then ends the process through its own close path; without a handler Qt's exit goes on.
struct ReportDisplayLossOnExit {
  ~ReportDisplayLossOnExit() {
    if (auto handler = displayLostHandler.load()) handler();
  }
};

// Qt warns that its application object lives outside main(); here that is the design, so the warning is dropped.
void FilterQtMessages(QtMsgType type, const QMessageLogContext& where, const QString& message) {
  if (message.contains(QLatin1String("not created in the main() thread"))) return;
  if (previousHandler != nullptr) previousHandler(type, where, message);
}

// Without any display a Qt program aborts; the kit then draws offscreen so that the program still runs.
void ChooseOffscreenWithoutDisplay() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform != nullptr && *platform != '\0') return;
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((x11 == nullptr || *x11 == '\0') && (wayland == nullptr || *wayland == '\0')) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
  }
}

void UseChineseCapableFont() {
  for (const char* family : {"WenQuanYi Micro Hei", "Noto Sans CJK SC"}) {
    if (QFontDatabase::families().contains(QString::fromUtf8(family))) {
      QFont font(QString::fromUtf8(family));
      font.setPixelSize(13);
      QApplication::setFont(font);
      return;
    }
  }
}

// Every text of the programs is Chinese, so Qt's own dialogs (the file dialog's labels, its views and menus) speak
// Chinese too, whatever the system's locale: Qt's translations from the system's translations folder. Without them
// the dialogs keep Qt's English, and only the buttons that the kit names itself read Chinese.
void SpeakChinese(QApplication& application) {
  const QLocale chinese(QLocale::Chinese, QLocale::China);
  QLocale::setDefault(chinese);
  auto* translator = new QTranslator(&application);
  if (translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(translator);
  } else {
    delete translator;
  }
}

void KitMain() {
  static thread_local ReportDisplayLossOnExit displayLossReporter;
  (void)displayLossReporter;
  previousHandler = qInstallMessageHandler(&FilterQtMessages);
  ChooseOffscreenWithoutDisplay();
  static int argc = 1;
  static char name[] = "XCGUI";
  static char* argv[] = {name, nullptr};
  {
    QApplication application(argc, argv);
    application.setQuitOnLastWindowClosed(false);
    UseChineseCapableFont();
    SpeakChinese(application);
    auto* ownContext = new QObject();
    {
      std::lock_guard lock(stateMutex);
      context = ownContext;
      contextReady.notify_all();
    }
    application.exec();
    // Qt's pixmap cache keeps a timer of the kit thread; emptied here, it has none left when the exiting thread
    // releases the cache, which Qt would otherwise report as a timer stopped from another thread.
    QPixmapCache::clear();
    {
      std::lock_guard lock(stateMutex);
      context = nullptr;
      stopped = true;
      contextReady.notify_all();
    }
    // Threads waiting for a dialog's answer look again and find the kit gone.
    for (auto& queue : AllThreadQueues()) queue->Wake();
    // The process is ending: Qt's own global data is being released on the exiting thread, so the kit thread
    // neither releases its objects nor destroys the application; it stays parked until the process is gone.
    // The signal goes out under the lock: StopKit cannot see the kit parked and let the process end while the
    // signal is still being given.
    {
      std::lock_guard lock(stateMutex);
      parked = true;
      contextReady.notify_all();
    }
    for (;;) pause();
  }
}

// Queues call on the kit thread. The caller holds stateMutex and has found the context alive.
template <typename Call>
void HandOff(Call&& call) {
  std::lock_guard handOff(handOffMutex);
  QMetaObject::invokeMethod(
      context,
      [call = std::forward<Call>(call)]() mutable {
        { std::lock_guard handOff(handOffMutex); }
        call();
      },
      Qt::QueuedConnection);
}

// The process ends in order: the kit thread leaves Qt's loop first, so no kit code runs while the libraries'
// global data goes away.
void StopAtExit() { StopKit(); }

// Exit handlers run in the reverse order of their registration, and Qt registers the release of much of its data
// (font caches, painter defaults, image readers) only when the kit thread first uses it, after StopAtExit. Those
// would run first and pull data from under a kit thread that is still painting. The exiting thread's own
// thread-local objects are released before any exit handler, so one of them on the main thread stops the kit in
// time. StopAtExit stays for a process that ends from another thread.
struct StopWhenMainThreadEnds {
  ~StopWhenMainThreadEnds() { StopKit(); }
};

void StopKitBeforeExitHandlers() {
  if (getpid() != gettid()) return;
  static thread_local StopWhenMainThreadEnds stopper;
  (void)stopper;
}

}  // namespace

bool IsKitThread() { return std::this_thread::get_id() == kitThreadId.load(); }

bool EnsureKitRunning() {
  StopKitBeforeExitHandlers();
  std::unique_lock lock(stateMutex);
  if (!started) {
    started = true;
    kitThread = new std::thread(&KitMain);
    kitThreadId = kitThread->get_id();
    contextReady.wait(lock, [] { return context != nullptr || stopped; });
    // Registered once Qt is up, so that it runs before the release of what Qt set up while starting.
    std::atexit(&StopAtExit);
  }
  contextReady.wait(lock, [] { return context != nullptr || stopped; });
  return !stopped;
}

void StopKit() {
  std::unique_lock lock(stateMutex);
  if (!started || kitThread == nullptr) return;
  kitThread->detach();
  delete kitThread;
  kitThread = nullptr;
  if (context != nullptr) {
    HandOff([] { QCoreApplication::exit(0); });
  }
  if (IsKitThread()) return;
  contextReady.wait(lock, [] { return parked; });
}

void CallOnKit(const std::function<void()>& task) {
  if (IsKitThread()) {
    task();
    return;
  }
  if (!EnsureKitRunning()) return;
  std::binary_semaphore done(0);
  // The releaser lives inside the queued call: it signals when the call has run, or when Qt drops the call
  // unrun because the kit is stopping, so the caller never waits for a call that will not come.
  struct Releaser {
    explicit Releaser(std::binary_semaphore* semaphore) : done(semaphore) {}
    ~Releaser() { done->release(); }
    std::binary_semaphore* done;
  };
  auto releaser = std::make_shared<Releaser>(&done);
  {
    std::lock_guard lock(stateMutex);
    if (context == nullptr) return;
    HandOff([&task, releaser] { task(); });
  }
  releaser.reset();
  done.acquire();
}

void PostToKit(std::function<void()> task) {
  if (!EnsureKitRunning()) return;
  std::lock_guard lock(stateMutex);
  if (context == nullptr) return;
  HandOff(std::move(task));
}

void SetDisplayLostHandler(void (*handler)()) { displayLostHandler.store(handler); }

void AddResetHook(void (*hook)()) { ResetHooks().push_back(hook); }

void RunResetHooks() {
  for (auto hook : ResetHooks()) hook();
}

}  // namespace zuvola::kit
