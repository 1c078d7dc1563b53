#pragma once
// The report's image picker for suites: answers with the paths it was given (or fails as
// asked) and counts how often it was opened.
#include "screens/employee/image_picker.h"

#include <stdexcept>

class FakeImagePicker : public ImagePicker {
public:
    QStringList next;
    bool fail = false;
    int opened = 0;

    QCoro::Task<QStringList> pickImages(QWidget *) override
    {
        ++opened;
        if (fail)
            throw std::runtime_error("no picker");
        co_return next;
    }
};
