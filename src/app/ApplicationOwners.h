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
#include "app/AppMapScreen.h"
#include "app/AppMenuHost.h"
#include "app/AppPowerEvents.h"
#include "app/AppRestartMessage.h"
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
#include "app/BootSequence.h"

namespace korvel {

// Wires the program's behaviour objects to one another by handing each constructor a list of the
// services and neighbours it works with. The services come from the application, which has made
// its wings, boot services and environment before this struct and lets them go after it. Many
// neighbours refer to each other in circles, so some are named before they are built. The
// declaration order therefore matters: it fixes construction, and its reverse fixes destruction.
// The boot and the map screen's drawing are reached through closures that look them up when
// called.
struct Application::Owners {
    // What the hosts that show the restart notice hand it.
    static RestartMessagePorts restartPorts(Application& app) { return {app.screens(), app.platform(), app, app}; }

    // Members are built in the order they are declared, whatever the order of this list. A
    // constructor handed a later member may keep the reference but must not call through it yet:
    // toolkit, built first, is given startUp, built tenth. The lists are positional, and one
    // object can fill two places, as app does, being both an AppPlatform and an AppUiThread. The
    // boot closure calls bootPorts() when the boot runs, not here, and its BootSequence lives only
    // for that one run, so the stop flag must outlast the call.
    explicit Owners(Application& app)
        : toolkit({app.platform(), startUp, app, app.environment(), app.stores()}),
          stackHost({app.screens(), app.navigation(), app.platform(), app.environment(), screensaver, demoControl,
                     menuHost, events, app, app}),
          menuHost({app.maps(),     app.navigation(),  app.stores(), app.screens(), app.platform(),
                    app.online(),   app.environment(), app,          app,           toolkit,
                    stackHost,      infoHost,          storeHost,    searchHost,    communityHost,
                    favouritesHost, favouritesHost,    mapScreen,    gps,           screensaver,
                    demoControl,    traffic,           trackLogs}),
          searchHost({app.maps(), app.navigation(), app.stores(), app.screens(), app.environment(), app,
                      restartPorts(app), stackHost, favouritesHost}),
          storeHost(app.environment(), restartPorts(app), menuHost),
          infoHost({app.stores(), app.platform(), app.environment(), toolkit, startUp, app, app}),
          favouritesHost({app.stores(), app.maps(), app.screens(), app.navigation(), app.platform(), app.online(),
                          app.environment(), app, toolkit, communityHost, menuHost}),
          communityHost(
              {app.stores(), app.maps(), app.screens(), app.platform(), searchHost, favouritesHost, menuHost}),
          screensaver({app.stores(), app.navigation(), gps, infoHost, app, app, app.running}),
          startUp({app.platform(), app.environment(), app.maps(), app.screens(), app.online(), app.bootServices(), app,
                   app, toolkit, infoHost, storeHost, card, events,
                   [&app](const std::atomic<bool>& stop) { BootSequence(app.bootPorts(), stop).run(); }, app.running}),
          events({app.screens(),
                  app.navigation(),
                  app.stores(),
                  app.platform(),
                  app.environment(),
                  app.bootServices(),
                  app,
                  app,
                  stackHost,
                  screensaver,
                  demoControl,
                  dataReset,
                  storeOffer,
                  countryChange,
                  card,
                  locationMessages,
                  launchRequests,
                  dialogQueue,
                  powerEvents,
                  gps,
                  [&app] { app.mapScreen().showNewMapFrame(); },
                  [&app](int level) { app.mapScreen().showBatteryLevel(level); },
                  startUp.bootFailed,
                  startUp.screenEnabled,
                  app.running}),
          dialogQueue(startUp, app.screens(), app),
          gps(app.navigation(), app.screens(), app.platform(), app),
          card({app.navigation(), app.maps(), app.stores(), app.screens(), app.platform(), app.environment(),
                app.bootServices(), app, app, events, startUp.bootDone, app.running}),
          powerEvents({app.platform(), card, app.stores(), app.navigation(), app}),
          demoControl(
              {app.navigation(), app.stores(), app.maps(), app.screens(), app.environment(), gps, app.bootServices()}),
          countryChange({app.maps(), app.platform(), app.screens(), app.bootServices()}),
          launchRequests({app.screens(), app.navigation(), app.stores(), app.bootServices(), app.running}),
          locationMessages({app.bootServices(), app.screens(), app, app.platform(), app.running}),
          storeOffer({app.online(), app.environment(), app, app.screens(), app, dialogQueue, storeHost, app.running}),
          traffic(app.online(), app.screens(), app.stores(), app.navigation()),
          trackLogs(app.navigation(), app.screens(), app.environment(), app, app),
          dataReset({app.screens(), app.stores(), app.environment(), app, app}),
          mapScreen({app.screens(), app.maps(), app.navigation(), app.stores(), app.platform(), app.online(),
                     app.environment(), app.bootServices(), app, app, toolkit, menuHost, menuHost, favouritesHost,
                     favouritesHost, app.running}) {}

    // Destroyed last, when the startUp it was given is already gone, so its destructor must not
    // reach for it.
    AppToolkitEnvironment toolkit;
    AppStackHost stackHost;
    // Given eleven members that are built after it; only toolkit and stackHost exist when its
    // constructor runs.
    AppMenuHost menuHost;
    AppSearchHost searchHost;
    AppStoreHost storeHost;
    AppInfoHost infoHost;
    // Refers to communityHost, which refers back to it, so no order of the two would let both
    // constructors use their neighbour.
    AppFavouritesHost favouritesHost;
    AppCommunityHost communityHost;
    AppScreensaver screensaver;
    // Must stay above events and card: their initializers name its fields bootFailed,
    // screenEnabled and bootDone, which have to exist by then.
    AppStartUp startUp;
    AppEventHandler events;
    AppDialogQueue dialogQueue;
    // Needs no other owner to be built, though screensaver and menuHost are handed it earlier.
    AppGps gps;
    // In a circle with startUp, which is handed card before card exists; events and
    // startUp.bootDone are ready by this point.
    AppStorageCard card;
    AppPowerEvents powerEvents;
    AppDemoControl demoControl;
    AppCountryChange countryChange;
    AppLaunchRequests launchRequests;
    AppLocationMessages locationMessages;
    // Comes after dialogQueue and storeHost, so both are complete when it is built.
    AppStoreOffer storeOffer;
    AppTrafficRefresh traffic;
    AppTrackLogs trackLogs;
    AppDataReset dataReset;
    // Built last and destroyed first, so the members it is given are complete for its whole life.
    // The closures in events that reach it through the application must not run before this point.
    AppMapScreen mapScreen;
};

}  // namespace korvel
