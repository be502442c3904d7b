#pragma once

#include "tools/velinto-load/CLoadWorker.h"

#include <functional>
#include <memory>
#include <vector>

// One load run: set-up, settle, memory sample, sending, drain, and the JSON report.
class CLoadRun
{
public:
    explicit CLoadRun(const SLoadOptions& opts);
    ~CLoadRun();

    // Runs every phase; prints the report line; returns the exit status (0: nothing lost, no
    // error).
    int Execute();

private:
    // Waits until `done` holds, an error occurred or the time-out passed; false if not done.
    bool WaitFor(const std::function<bool()>& done, double dSeconds) const;
    std::uint64_t DeliveredTotal() const;
    std::uint64_t ExpectedTotal() const;
    std::uint64_t ListTotal() const;
    double Percentile(double dFraction) const;

    SLoadShared m_shared;
    std::vector<std::unique_ptr<CLoadWorker>> m_vecWorkers;
};
