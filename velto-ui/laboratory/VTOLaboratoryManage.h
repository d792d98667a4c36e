#pragma once
// The laboratory: experimental features that come as downloaded plug-ins.

#include <QObject>
#include <QString>

class VTOLaboratoryManage : public QObject {
	Q_OBJECT
public:
	static VTOLaboratoryManage *instance();

	// "laboratory status: " and the message, at information level.
	void logStatus(const QString &message);
	// Modules outside the laboratory folder are always allowed. Laboratory
	// modules are downloaded native code: until their download is verified
	// none of them is loaded.
	bool isModuleAllowed(const QString &modulePath);
	// The laboratory entry's "useState"; false for an entry not known.
	// TODO(VTOLaboratoryManage): the laboratory list and its states; no entry is known until then.
	bool getLabUseState(const QString &labId) const;

private:
	VTOLaboratoryManage() = default;
};

// True when the path lies in a "lab-plugins" folder.
bool is_laboratory_module_path(const QString &modulePath);
