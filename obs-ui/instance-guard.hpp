#pragma once
// One studio per configuration folder. The guard is a lock on a file in the
// folder itself ("VeltoCast/instance.lock"), so two starts with one home and
// different runtime folders (another login session, sudo -E, a desktop that
// sets its own) still meet. The kernel lets go of the lock when its holder
// ends, however it ends. The holder writes into the file the name of the
// socket where it takes wake-ups, for the start that finds it held.

#include <QString>

#include <chrono>

class InstanceGuard {
public:
	InstanceGuard() = default;
	~InstanceGuard();
	InstanceGuard(const InstanceGuard &) = delete;
	InstanceGuard &operator=(const InstanceGuard &) = delete;

	// Takes the lock if no one holds it; true when this guard holds it.
	bool tryAcquire();
	// Takes the lock, waiting at most `bound` for a holder that is ending (it
	// takes no wake-ups any more); false at once when the holder takes them.
	bool acquire(std::chrono::milliseconds bound);
	bool held() const { return fd >= 0; }
	void release();

	// The holder's wake-up socket, for a later start to find.
	bool publishServerName(const QString &name);

	static QString lockPath();
	// The wake-up socket the holder wrote, empty when none.
	static QString holderServerName();
	// Whether the holder answers on that socket now.
	static bool holderAnswers();

	// The guard main takes before anything of the configuration is touched.
	static InstanceGuard &process();

private:
	int fd = -1;
};
