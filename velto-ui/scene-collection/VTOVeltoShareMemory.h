#pragma once
// The block a second start writes its collection path into; the running
// instance reads it on wake-up and empties it.

#include <QObject>
#include <QSharedMemory>
#include <QString>

class VTOVeltoShareMemory : public QObject {
public:
	static VTOVeltoShareMemory *instance();
	// The text in the block; empty when none was left or it cannot be read.
	QString tryGetMemory();
	// Writes only the text's own bytes; an empty text empties the block.
	static void sendFilePathToSharedMemeory(const QString &path);

	~VTOVeltoShareMemory() override;

private:
	VTOVeltoShareMemory();
	void setupInitData();

	QSharedMemory memory;
};
