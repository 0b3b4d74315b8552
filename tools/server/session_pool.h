// Database connections shared by the request threads: each transaction
// takes one, waits a while for one when all are taken, and gives it back.
// The storages of both databases keep their connections so.
#ifndef VORNCRYPT_SERVER_SESSION_POOL_H
#define VORNCRYPT_SERVER_SESSION_POOL_H

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

template <typename Session>
class SessionPool {
public:
    explicit SessionPool(std::vector<std::unique_ptr<Session>> sessions)
        : sessions_(std::move(sessions)) {
        for (auto& session : sessions_) idle_.push_back(session.get());
    }

    // A session to use alone until given back; null when none came free
    // within wait.
    Session* Take(std::chrono::milliseconds wait) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!free_.wait_for(lock, wait, [&] { return !idle_.empty(); })) return nullptr;
        Session* session = idle_.back();
        idle_.pop_back();
        return session;
    }

    void GiveBack(Session* session) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            idle_.push_back(session);
        }
        free_.notify_one();
    }

private:
    std::vector<std::unique_ptr<Session>> sessions_;
    std::mutex mutex_;
    std::condition_variable free_;
    std::vector<Session*> idle_;
};

#endif
