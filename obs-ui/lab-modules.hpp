#pragma once
// The lab's plug-in tree as module loading asks about it. The studio's lab
// registers itself when its library loads; without it there is no lab tree
// and no module is held back for the lab's sake.

#include <QString>

class OBSLabModules {
public:
	virtual ~OBSLabModules() = default;
	virtual bool isInsideLabTree(const QString &path) const = 0;
	// Empty without a lab tree.
	virtual QString getLabPluginDir() const = 0;
	virtual QString getLabPluginDataRoot() const = 0;
	virtual bool isLabModuleAllowed(const QString &modulePath) = 0;
	virtual void logStatus(const QString &message) = 0;
};

// Null clears it; the lab must live as long as the process.
void SetLabModules(OBSLabModules *lab);
OBSLabModules *LabModules();
