#pragma once
// The block a second start writes its collection path into; the running
// instance reads it on wake-up and empties it.

#include <libbasekit/shared-block.h>

#include <QObject>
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

	vto::SharedBlock memory;
	// Its maker takes the name away as it ends: no studio is left to hand over to.
	bool made = false;
};
