#pragma once
// The host library's general front-end callbacks. The application object
// makes one; it lives for the rest of the process.

#include <QObject>

class VTOGeneralFrontendAPI : public QObject {
	Q_OBJECT
public:
	explicit VTOGeneralFrontendAPI(QObject *parent = nullptr);
};
