// VornCrypt for C#, online: activations with the key server (docs/server.md)
// through HttpClient. The server counts a license's seats and signs a token
// for the machine, which Activations.Check checks offline at every start.
//
// Compile this file beside VornCrypt.cs where the program activates online;
// it needs the framework's System.Net.Http and System.Runtime.Serialization
// (with mcs: -r:System.Net.Http -r:System.Runtime.Serialization). A program
// that only checks tokens leaves it out.
using System;
using System.IO;
using System.Net.Http;
using System.Runtime.Serialization;
using System.Runtime.Serialization.Json;
using System.Text;
using System.Threading.Tasks;

namespace VornCrypt {

// The key server refused an activation or a deactivation: StatusCode is
// the HTTP status, Error the server's cause ("license_expired",
// "churn_limit", ...; null when its answer held none).
public class ActivationRefusedException : Exception {
    public int StatusCode { get; private set; }
    public string Error { get; private set; }

    public ActivationRefusedException(int statusCode, string error)
        : base("the key server refused with " + statusCode + " " + (error ?? "and no cause")) {
        StatusCode = statusCode;
        Error = error;
    }
}

// Every seat of the license is held: Seats is their number and Active how
// many are held now. A seat comes free when a machine deactivates or its
// lease runs out.
public sealed class SeatsFullException : ActivationRefusedException {
    public int Seats { get; private set; }
    public int Active { get; private set; }

    public SeatsFullException(int statusCode, int seats, int active) : base(statusCode, "seats_full") {
        Seats = seats;
        Active = active;
    }
}

// The key server at an address (as https://keys.example.com), through the
// HttpClient given, or one of its own that waits 15 seconds at most.
public sealed class ActivationClient {
    const string Route = "v1/activations";
    readonly Uri route;
    readonly HttpClient client;

    public ActivationClient(Uri server, HttpClient client = null) {
        if (server == null) throw new ArgumentNullException("server");
        string address = server.AbsoluteUri;
        route = new Uri(new Uri(address.EndsWith("/") ? address : address + "/"), Route);
        this.client = client ?? new HttpClient { Timeout = TimeSpan.FromSeconds(15) };
    }

    // Activates the license (name's text, its key) on the machine (an id as
    // MachineIds.Of gives it): POST /v1/activations. The same machine again
    // renews its own seat. The token that comes back is checked here as
    // Activations.Check checks it, under publicKeyHex, and must be valid;
    // with tokenPath it is written there, whole or not at all, for the
    // program to check at its next start. encoding names the bytes the
    // program checks the name as (UTF-8 unless given). SeatsFullException
    // when every seat is held, ActivationRefusedException for any other
    // refusal, InvalidDataException for an answer that is no valid token
    // for this license and machine, HttpRequestException when the server
    // cannot be reached.
    public async Task<Activation> ActivateAsync(string publicKeyHex, string name, string keyText,
                                                string machineIdHex, Encoding encoding = null,
                                                string tokenPath = null) {
        encoding = encoding ?? Text.Utf8;
        Reply reply = await Call(HttpMethod.Post, Body(name, keyText, machineIdHex, encoding, null));
        if (reply.Token == null) throw new InvalidDataException("the key server's answer holds no token");
        Activation found = Activations.Check(publicKeyHex, name, keyText, machineIdHex, reply.Token, encoding);
        if (found.Status != ActivationStatus.Valid) {
            throw new InvalidDataException("the key server's token is " + found.Status + " for this " +
                                           "license and machine: it is not this vendor's server, or " +
                                           "the clock is wrong");
        }
        if (tokenPath != null) WriteWhole(tokenPath, found.Token + "\n");
        return found;
    }

    // Frees the seat the machine holds: DELETE /v1/activations, with the
    // machine's token (one whose lease ended serves too) as its proof.
    // Gives the seat freed, or null when the machine held none. The token
    // stays valid offline until its lease ends; the server limits how
    // many seats a license frees so (ActivationRefusedException, Error
    // "churn_limit").
    public async Task<int?> DeactivateAsync(string name, string keyText, string machineIdHex,
                                            string tokenText, Encoding encoding = null) {
        if (tokenText == null) throw new ArgumentNullException("tokenText");
        Reply reply = await Call(HttpMethod.Delete,
                                 Body(name, keyText, machineIdHex, encoding ?? Text.Utf8, tokenText));
        return reply.Freed == true ? reply.Seat : null;
    }

    static Request Body(string name, string keyText, string machineIdHex, Encoding encoding,
                        string token) {
        if (name == null) throw new ArgumentNullException("name");
        if (keyText == null) throw new ArgumentNullException("keyText");
        MachineIds.Bytes(machineIdHex);
        return new Request {
            Name = name, Encoding = encoding.WebName.ToLowerInvariant(), Key = keyText,
            Machine = machineIdHex.ToLowerInvariant(), Token = token,
        };
    }

    async Task<Reply> Call(HttpMethod method, Request body) {
        var message = new HttpRequestMessage(method, route) {
            Content = new ByteArrayContent(Write(body)),
        };
        message.Content.Headers.ContentType =
            new System.Net.Http.Headers.MediaTypeHeaderValue("application/json");
        using (HttpResponseMessage response = await client.SendAsync(message)) {
            byte[] data = await response.Content.ReadAsByteArrayAsync();
            Reply reply = Read(data);
            int status = (int)response.StatusCode;
            if (response.IsSuccessStatusCode) {
                if (reply == null) throw new InvalidDataException("the key server's answer is no JSON object");
                return reply;
            }
            if (status == 409 && reply != null && reply.Error == "seats_full") {
                throw new SeatsFullException(status, reply.Seats ?? 0, reply.Active ?? 0);
            }
            throw new ActivationRefusedException(status, reply == null ? null : reply.Error);
        }
    }

    static byte[] Write(Request body) {
        using (var stream = new MemoryStream()) {
            new DataContractJsonSerializer(typeof(Request)).WriteObject(stream, body);
            return stream.ToArray();
        }
    }

    // The answer's members, or null for an answer that is no JSON object.
    static Reply Read(byte[] data) {
        try {
            using (var stream = new MemoryStream(data)) {
                return new DataContractJsonSerializer(typeof(Reply)).ReadObject(stream) as Reply;
            }
        } catch (SerializationException) {
            return null;
        }
    }

    // Through a file beside it, moved into place, so that a crash leaves the
    // old token or the new one, never a part.
    static void WriteWhole(string path, string text) {
        string temporary = path + "." + Guid.NewGuid().ToString("N");
        File.WriteAllText(temporary, text, Encoding.ASCII);
        try {
            if (File.Exists(path)) {
                File.Replace(temporary, path, null);
            } else {
                File.Move(temporary, path);
            }
        } catch {
            File.Delete(temporary);
            throw;
        }
    }

    [DataContract]
    sealed class Request {
        [DataMember(Name = "name", Order = 1)] public string Name;
        [DataMember(Name = "encoding", Order = 2)] public string Encoding;
        [DataMember(Name = "key", Order = 3)] public string Key;
        [DataMember(Name = "machine", Order = 4)] public string Machine;
        [DataMember(Name = "token", Order = 5, EmitDefaultValue = false)] public string Token;
    }

    [DataContract]
    sealed class Reply {
        [DataMember(Name = "token")] public string Token;
        [DataMember(Name = "seat")] public int? Seat;
        [DataMember(Name = "freed")] public bool? Freed;
        [DataMember(Name = "error")] public string Error;
        [DataMember(Name = "seats")] public int? Seats;
        [DataMember(Name = "active")] public int? Active;
    }
}

}
