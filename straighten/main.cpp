// levelora-straighten: measures the tilt of pictures and writes them straightened.
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "Exception.h"
#include "StraightenTexts.h"
#include "Straightener.h"

using namespace straighten;

namespace {

// Converts to the local 8-bit encoding and ends the line; callers flush where the order against
// the other stream matters.
void Print(FILE* stream, const QString& text) {
  std::fputs(text.toLocal8Bit().constData(), stream);
  std::fputc('\n', stream);
}

// Where each file goes; an empty target holds the reason in Error instead.
struct TJob {
  QString File;
  // The input itself for --detect and --in-place, else the same file name inside the output
  // folder.
  QString Target;
  // Set when the job must not run; the worker then reports it without touching any file.
  QString Error;
};

std::vector<TJob> PlanJobs(const TStraightenOptions& options) {
  std::vector<TJob> jobs;
  QDir folder;
  if (!options.Detect && !options.InPlace) {
    // Made before any file is read, so a folder that cannot be created ends the run with status 2
    // and nothing written.
    if (!QDir().mkpath(options.OutputFolder))
      throw Exception(Text(TText::NoFolder).arg(options.OutputFolder));
    folder = QDir(options.OutputFolder);
  }
  QStringList inputs;
  // Absolute paths of every input, so a target is refused when it lands on any input, whether
  // earlier or later in the list.
  for (const QString& file : options.Files) inputs << QFileInfo(file).absoluteFilePath();
  QStringList targets;
  for (const QString& file : options.Files) {
    TJob job{file, file, QString()};
    if (!options.Detect && !options.InPlace) {
      job.Target = folder.filePath(QFileInfo(file).fileName());
      const QString absolute = QFileInfo(job.Target).absoluteFilePath();
      const qsizetype earlier = targets.indexOf(absolute);
      // Refused when the target names an input by path, or when it exists and resolves through
      // links to this same file.
      if (inputs.contains(absolute) ||
          (QFileInfo::exists(absolute) &&
           QFileInfo(absolute).canonicalFilePath() == QFileInfo(file).canonicalFilePath()))
        job.Error = Text(TText::WouldOverwrite).arg(file);
      else if (earlier >= 0)
        job.Error = Text(TText::SameTarget).arg(file, options.Files[earlier]);
      // Appended even for refused jobs, which keeps targets index for index with options.Files so
      // that earlier names the right file: x/a.png and y/a.png with -o out report y/a.png against
      // x/a.png.
      targets << absolute;
    }
    jobs.push_back(job);
  }
  return jobs;
}

// Runs the files on every core, printing each outcome in the order the files were given.
int RunJobs(const std::vector<TJob>& jobs, const TStraightenOptions& options) {
  // One slot per job, filled by whichever worker ran it; the printing loop waits on the slots in
  // order, so output keeps the files' order though jobs finish in any order.
  std::vector<std::optional<TFileOutcome>> outcomes(jobs.size());
  std::mutex lock;
  std::condition_variable finished;
  std::size_t next = 0;
  auto work = [&] {
    for (;;) {
      std::size_t i;
      {
        std::lock_guard guard(lock);
        if (next == jobs.size()) return;
        // Jobs are handed out in list order under the lock, each exactly once.
        i = next++;
      }
      const TJob& job = jobs[i];
      TFileOutcome outcome;
      if (!job.Error.isEmpty())
        outcome.Error = job.Error;
      else
        outcome =
            options.Detect ? DetectFile(job.File) : StraightenFile(job.File, job.Target, options);
      std::lock_guard guard(lock);
      outcomes[i] = std::move(outcome);
      finished.notify_all();
    }
  };
  // hardware_concurrency may report 0, so at least one worker runs, and never more workers than
  // jobs.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> workers;
  for (unsigned i = 0; i < std::min<std::size_t>(cores, jobs.size()); ++i)
    workers.emplace_back(work);

  const bool terminal = isatty(STDERR_FILENO);
  int status = 0;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    if (terminal) {
      // "\r\033[K" returns to the start of the line and clears it, so each progress line replaces
      // the last; it goes to a terminal only, keeping redirected error output clean.
      std::fprintf(stderr, "\r\033[K%s",
                   Text(TText::Progress)
                       .arg(i + 1)
                       .arg(jobs.size())
                       .arg(jobs[i].File)
                       .toLocal8Bit()
                       .constData());
      std::fflush(stderr);
    }
    std::unique_lock guard(lock);
    finished.wait(guard, [&] { return outcomes[i].has_value(); });
    // Copied and unlocked before printing so that workers storing outcomes are not held up by
    // output.
    const TFileOutcome outcome = *outcomes[i];
    guard.unlock();
    if (terminal) std::fputs("\r\033[K", stderr);
    if (!outcome.Line.isEmpty()) {
      Print(stdout, outcome.Line);
      std::fflush(stdout);
    }
    if (!outcome.Error.isEmpty()) {
      Print(stderr, outcome.Error);
      // Any failed file makes the exit status 1, while argument errors give 2.
      status = 1;
    }
  }
  for (auto& worker : workers) worker.join();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // Past a file-size limit a write fails and is reported for its file, instead of the signal
  // ending the run and leaving the temporary file behind.
  std::signal(SIGXFSZ, SIG_IGN);
  QCoreApplication application(argc, argv);
  // Chosen before the arguments are read so that their error messages come in the same language.
  ChooseLanguage(QLocale::system().language() == QLocale::Japanese);
  const QStringList arguments = application.arguments().mid(1);
  // --help anywhere, even after "--", wins over every other argument.
  if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
    Print(stdout, Text(TText::Usage));
    return 0;
  }
  try {
    const TStraightenOptions options = ParseArguments(arguments);
    return RunJobs(PlanJobs(options), options);
  } catch (const Exception& error) {
    Print(stderr, error.Message());
    Print(stderr, Text(TText::Usage));
    return 2;
  }
}
