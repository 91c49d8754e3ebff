#pragma once
#include <exception>
#include <string>

// Root of the instrument layer's exception family. Instances are created with new, thrown as
// pointers, passed up unchanged and deleted by whoever catches them last. what() is the standard
// library's default text; the failure is described by code and text.
class BasicException : public std::exception {
 public:
  BasicException();
  ~BasicException() override;

  int code;
  std::string text;
};

// Failure of a product module (codes 10100-10103 and the driver's own).
class ProductModuleException : public BasicException {
 public:
  ProductModuleException();
  ~ProductModuleException() override;
};

// Failure of a transport; the transports set only code.
class TransportException : public BasicException {
 public:
  TransportException();
  ~TransportException() override;
};

// Codes a product module creates itself.
enum ProductModuleErrorCode {
  PM_ERR_STD_EXCEPTION = 10100,
  PM_ERR_UNKNOWN_EXCEPTION = 10101,
  PM_ERR_NO_REGISTRY = 10102,
  PM_ERR_NO_TRANSPORT = 10103,
};

// The message the main program shows for a transport exception's code; "Unknown Exception" for a
// code no transport raises.
std::string transportExceptionMessage(int code);
