#pragma once
// Lists the files under one folder for the chosen-files list, beside the main
// thread. It touches only its own list; the page takes the list when the thread
// has finished, on the main thread.

#include "engine/ChosenFiles.h"

#include <QThread>

#include <string>
#include <vector>

namespace ts::gui {

class TOneFolderAddThread : public QThread {
    Q_OBJECT
public:
    TOneFolderAddThread(std::string folder, QObject* parent);
    // Stops the walk and waits for it: the owner may go while the thread runs.
    ~TOneFolderAddThread() override;

    // What the walk found; read after finished.
    const std::vector<TChosenFile>& Found() const { return found_; }

protected:
    void run() override;

private:
    std::string folder_;
    std::vector<TChosenFile> found_;
};

} // namespace ts::gui
