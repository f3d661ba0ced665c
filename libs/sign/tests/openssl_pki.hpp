#pragma once
// A small test PKI made with the openssl command line in a temporary folder:
// a root CA, RSA-2048 and P-384 signers, and a time-stamping authority.

#include <string>

#include "test_util.hpp"

namespace quill::sign::test {

class OpenSslPki {
 public:
  OpenSslPki() {
    ok_ = have_openssl() && step(R"(
cat > ca.ext <<'X'
basicConstraints=critical,CA:TRUE
keyUsage=critical,keyCertSign,cRLSign
subjectKeyIdentifier=hash
X
cat > signer.ext <<'X'
basicConstraints=CA:FALSE
keyUsage=digitalSignature,nonRepudiation
extendedKeyUsage=emailProtection
subjectKeyIdentifier=hash
authorityKeyIdentifier=keyid
authorityInfoAccess=OCSP;URI:http://ocsp.example.test/a,OCSP;URI:http://ocsp.example.test/b,caIssuers;URI:http://ca.example.test/ca.crt
crlDistributionPoints=URI:http://crl.example.test/ca.crl
X
cat > tsa.ext <<'X'
basicConstraints=CA:FALSE
keyUsage=critical,digitalSignature
extendedKeyUsage=critical,timeStamping
X
openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -subj '/CN=Test Root CA/O=Quill Test' -days 3650 -sha256 -extensions v3 -config <(printf '[req]\ndistinguished_name=dn\n[dn]\n[v3]\nbasicConstraints=critical,CA:TRUE\nkeyUsage=critical,keyCertSign,cRLSign\nsubjectKeyIdentifier=hash\n')
openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out rsa.key
openssl req -new -key rsa.key -subj '/CN=Jane Doe/O=Example Ltd/C=GB' -out rsa.csr
openssl x509 -req -in rsa.csr -CA ca.pem -CAkey ca.key -set_serial 0x8F01 -days 365 -sha256 -extfile signer.ext -out rsa.pem
openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-384 -out p384.key
openssl req -new -key p384.key -subj '/CN=P384 Signer' -out p384.csr
openssl x509 -req -in p384.csr -CA ca.pem -CAkey ca.key -set_serial 1234 -days 365 -sha384 -extfile signer.ext -out p384.pem
openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out tsa.key
openssl req -new -key tsa.key -subj '/CN=Test TSA' -out tsa.csr
openssl x509 -req -in tsa.csr -CA ca.pem -CAkey ca.key -set_serial 77 -days 365 -sha256 -extfile tsa.ext -out tsa.pem
for c in ca rsa p384 tsa; do openssl x509 -in $c.pem -outform DER -out $c.der; done
)");
  }
  bool ok() const { return ok_; }
  const std::filesystem::path& path() const { return dir_.path(); }
  std::vector<std::uint8_t> file(const std::string& name) const { return read_file(dir_.path() / name); }
  // Runs a bash script in the folder; true when it succeeded.
  bool step(const std::string& script) const {
    write_text(dir_.path() / "step.sh", "set -e\n" + script);
    return run(dir_.path(), "bash step.sh >/dev/null").has_value();
  }
  std::optional<std::string> output(const std::string& script) const {
    write_text(dir_.path() / "step.sh", "set -e\n" + script);
    return run(dir_.path(), "bash step.sh");
  }

 private:
  TempDir dir_;
  bool ok_ = false;
};

}  // namespace quill::sign::test
