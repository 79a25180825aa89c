#pragma once

#include "ShareTransfers.h"

// The program's transfers: TFtpClientThread uploads, TDownFileThread
// downloads (one queue per window). Downloads are capped at the queue's
// size limit.
class TWorkerShareTransfers : public TShareTransfers {
public:
    void StartUpload(const TShareUploadJob& job, TShareUploadReport report) override;
    std::unique_ptr<TShareDownloads>
    CreateDownloads(std::function<void(int)> progress,
                    std::function<void(const QString&, bool)> done) override;
};
