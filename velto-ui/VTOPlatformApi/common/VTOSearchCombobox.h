#pragma once
// One result of a category search, as the search box of a live-information
// dialog lists it.

#include <QMetaType>
#include <QString>

#include <vector>

// TODO(VTOSearchCombobox): the line edit with its drop-down result list that shows these.
struct VTOSearchData {
	QString id;
	QString name;
	// The logo's address.
	QString imageUrl;
};

Q_DECLARE_METATYPE(std::vector<VTOSearchData>)
