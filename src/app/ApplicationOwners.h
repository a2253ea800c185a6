// The owners of the program's behaviour and the hosts that answer the
// screens, which the application makes in this order and holds; private to
// the application's own files.
#pragma once

#include "app/AppCommunityHost.h"
#include "app/AppCountryChange.h"
#include "app/AppDataReset.h"
#include "app/AppDemoControl.h"
#include "app/AppDialogQueue.h"
#include "app/AppEventHandler.h"
#include "app/AppFavouritesHost.h"
#include "app/AppGps.h"
#include "app/AppInfoHost.h"
#include "app/AppLaunchRequests.h"
#include "app/AppLocationMessages.h"
#include "app/AppMenuHost.h"
#include "app/AppPowerEvents.h"
#include "app/AppScreensaver.h"
#include "app/AppSearchHost.h"
#include "app/AppStackHost.h"
#include "app/AppStartUp.h"
#include "app/AppStorageCard.h"
#include "app/AppStoreHost.h"
#include "app/AppStoreOffer.h"
#include "app/AppToolkitEnvironment.h"
#include "app/AppTrackLogs.h"
#include "app/AppTrafficRefresh.h"
#include "app/Application.h"

namespace korvel {

struct Application::Owners {
    explicit Owners(Application& app)
        : toolkit(app),
          stackHost(app),
          menuHost(app),
          searchHost(app),
          storeHost(app),
          infoHost(app),
          favouritesHost(app),
          communityHost(app),
          screensaver(app),
          events(app),
          startUp(app),
          dialogQueue(app),
          gps(app),
          card(app),
          powerEvents(app),
          demoControl(app),
          countryChange(app),
          launchRequests(app),
          locationMessages(app),
          storeOffer(app),
          traffic(app),
          trackLogs(app),
          dataReset(app) {}

    AppToolkitEnvironment toolkit;
    AppStackHost stackHost;
    AppMenuHost menuHost;
    AppSearchHost searchHost;
    AppStoreHost storeHost;
    AppInfoHost infoHost;
    AppFavouritesHost favouritesHost;
    AppCommunityHost communityHost;
    AppScreensaver screensaver;
    AppEventHandler events;
    AppStartUp startUp;
    AppDialogQueue dialogQueue;
    AppGps gps;
    AppStorageCard card;
    AppPowerEvents powerEvents;
    AppDemoControl demoControl;
    AppCountryChange countryChange;
    AppLaunchRequests launchRequests;
    AppLocationMessages locationMessages;
    AppStoreOffer storeOffer;
    AppTrafficRefresh traffic;
    AppTrackLogs trackLogs;
    AppDataReset dataReset;
};

}  // namespace korvel
