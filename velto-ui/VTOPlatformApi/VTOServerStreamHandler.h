#pragma once
// The output against the stream constraints the policy sets per service,
// and the policy's end-of-live and watermark resources. Main thread.

#include <QObject>
#include <QString>

class VTOServerStreamHandler : public QObject {
	Q_OBJECT
public:
	static VTOServerStreamHandler *instance();

	// "<cx>x<cy>" of the profile's output (vertical: its vertical output).
	QString getOutputResolution(bool vertical) const;
	// The output frame rate as the policy lists it ("30", "29.97", "59").
	QString getOutputFps() const;
	// True when every active platform the policy limits accepts the output;
	// otherwise false with the failing services named in errorText.
	bool checkResolutionAndFps(QString &errorText);
	QString getResolutionFpsFailedText(const QString &names) const;
	bool isOutroResourceValid(const QString &key);
	bool isWatermarkResourceValid(const QString &key);

private:
	VTOServerStreamHandler() = default;
};
