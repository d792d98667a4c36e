#pragma once
// A converter between one kind of scene-collection object and its form in a
// scene template, in both directions.

#include <QJsonObject>
#include <QObject>

#include <obs.h>

class VTOOverlayNode : public QObject {
	Q_OBJECT

public:
	using QObject::QObject;

	// Reads the node's part of a template; 0, or the node manager's error
	// code that stops the import.
	virtual int readConfig(const QJsonObject &config) = 0;
	// Replaces out with the scene-collection JSON of what readConfig read.
	virtual void writeOutput(QJsonObject &out) = 0;
	// Writes the template JSON of a live object into out.
	virtual bool exportConfig(obs_data_t *settings, obs_data_t *privateSettings, QJsonObject &out,
				  void *context) = 0;
};
