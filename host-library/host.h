#pragma once
// The host: the services an Xtra reaches through its instance header, the modules and
// their classes, and the instances it allocates. Plain C++ on the ABI of host_abi.h,
// sprite_host_abi.h and xtra_abi.h; module loading and windows are given to it from
// outside. Each host interface is a service of its own, with its switches (refusals,
// failures on demand) and its records (what the Xtras asked of it); the host holds them
// and counts what the Xtras hold.
#include <string>
#include <vector>

#include "allocator.h"
#include "casts.h"
#include "host_results.h"
#include "host_values.h"
#include "instances.h"
#include "modules.h"
#include "movie.h"
#include "player_services.h"
#include "registration.h"
#include "services.h"
#include "stage.h"
#include "utilities.h"

namespace kxhost {

// What the host has handed out and not yet had back.
struct HostCounts {
  int instances = 0;           // class instances alive
  int instanceReferences = 0;  // their reference counts, summed
  int blocks = 0;              // HostAllocator blocks not freed
  int hostReferences = 0;      // references to host interfaces held by Xtras
  int faults = 0;              // contract breaches seen (see Host::Faults)
};

class Host {
 public:
  Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  AllocatorService& Allocator() { return allocator_; }
  ServicesService& Services() { return services_; }
  ValuesService& Values() { return values_; }
  RegistrationService& Registration() { return registration_; }
  PlayerService& Player() { return player_; }
  MovieService& Movie() { return movie_; }
  StageService& Stage() { return stage_; }
  UtilitiesService& Utilities() { return utilities_; }
  CastService& Casts() { return casts_; }
  ModuleService& Modules() { return modules_; }
  InstanceService& Instances() { return instances_; }
  const ModuleService& Modules() const { return modules_; }
  const RegistrationService& Registration() const { return registration_; }

  HostCounts Counts() const;
  const std::vector<std::string>& Faults() const { return faults_; }
  void Fault(const std::string& what) { faults_.push_back(what); }

 private:
  std::vector<std::string> faults_;
  // Declared before the services that hand out blocks and instances, so that it is
  // destroyed after them.
  AllocatorService allocator_;
  ServicesService services_;
  ValuesService values_;
  RegistrationService registration_;
  PlayerService player_;
  MovieService movie_;
  StageService stage_;
  UtilitiesService utilities_;
  CastService casts_;
  ModuleService modules_;
  InstanceService instances_;
};

}  // namespace kxhost
