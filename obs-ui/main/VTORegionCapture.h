#pragma once
// Runs the region-capture helper and reports the rectangle it prints.

#include <QObject>
#include <QRect>
#include <QString>

#include <cstdint>

class QProcess;

class VTORegionCapture : public QObject {
	Q_OBJECT

public:
	explicit VTORegionCapture(QObject *parent = nullptr);
	~VTORegionCapture() override;

	void startCapture(uint64_t maxWidth, uint64_t maxHeight);
	QRect selectedRect() const { return rect; }

	// The helper's absolute path: the setting when set, else beside the program.
	static QString programPath();
	// "x|y|w|h" to a rectangle; anything else gives an empty one.
	static QRect parseOutput(const QString &output);

signals:
	void selectedRegion(QRect rect);

public slots:
	void onCaptureFinished();

private:
	void reportFailedStart();

	QProcess *process = nullptr;
	QRect rect;
};
