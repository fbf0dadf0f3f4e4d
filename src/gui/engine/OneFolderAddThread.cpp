/*
 * Walks one folder on its own thread into found_; destruction asks the walk to stop and waits for
 * it.
 */
#include "engine/OneFolderAddThread.h"

namespace ts::gui {

TOneFolderAddThread::TOneFolderAddThread(std::string folder, QObject* parent)
    : QThread(parent), folder_(std::move(folder))
{
}

TOneFolderAddThread::~TOneFolderAddThread()
{
    requestInterruption();
    wait();
}

void TOneFolderAddThread::run()
{
    found_ = ListFolderFiles(folder_, [this] { return isInterruptionRequested(); });
}

} // namespace ts::gui
