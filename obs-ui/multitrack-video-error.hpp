#pragma once
// Why a multitrack stream did not start, and what the user is told.

#include <QString>

class QWidget;

struct MultitrackVideoError {
	enum class Kind { Critical = 0, Warning = 1, Cancel = 2 };

	static MultitrackVideoError critical(QString message);
	static MultitrackVideoError warning(QString message);
	static MultitrackVideoError cancel();

	// True when the user chose to stream without multitrack video instead.
	bool presentToUser(QWidget *parent, const QString &multitrackVideoName) const;

	Kind kind = Kind::Critical;
	QString message;
};
